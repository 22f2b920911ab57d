# Shell functions shared by the scripts that run Quill as a whole program (the program-level
# tests in Quill/tests and the idle figures in tools/scripts). Source it; the caller sets
# $work (a private scratch directory) and, for the waits, $pid.

# Starts "$@" with its standard input fed from descriptor 3 (a fifo), its output in $work/out
# and $work/err; sets pid.
start_fed() {
    rm -f "$work/in"
    mkfifo "$work/in"
    "$@" <"$work/in" >"$work/out" 2>"$work/err" &
    pid=$!
    exec 3>"$work/in"
}

# Waits (at most $2 tenths of a second) until the run's output holds the text $1; fails when
# the program ends first.
wait_for_text() {
    for _ in $(seq 1 "$2"); do
        cat "$work/out" "$work/err" 2>/dev/null | grep -qF "$1" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Waits (at most $1 tenths of a second) for the program to end; sets status and closes the
# feeding descriptor.
wait_for_end() {
    for _ in $(seq 1 "$1"); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            exec 3>&-
            return 0
        fi
        sleep 0.1
    done
    return 1
}
