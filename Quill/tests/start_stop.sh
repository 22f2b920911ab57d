#!/usr/bin/env bash
# Starts Quill, waits until its core runs, and stops it: first with SIGTERM (standard input at its
# end, which must not stop it), then with a line "exit" on standard input. Each run must end with
# exit code 0 within a few seconds, after the core's shutdown step ran.
# Usage: start_stop.sh <path of the Quill program>
set -u

quill=${1:?usage: start_stop.sh <Quill program>}
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- output of the run:" >&2
    cat "$work/err" >&2 2>/dev/null
    exit 1
}

# Waits (at most $2 tenths of a second) until the run's output holds the text $1.
wait_for_text() {
    for _ in $(seq 1 "$2"); do
        grep -qF "$1" "$work/err" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Waits (at most $1 tenths of a second) for the program to end; sets status.
wait_for_end() {
    for _ in $(seq 1 "$1"); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            return 0
        fi
        sleep 0.1
    done
    return 1
}

check_shutdown() {
    grep -qF "CoreShutdown called." "$work/err" || fail "$1: the core's shutdown did not run"
}

# Run 1: SIGTERM, standard input at its end from the start.
"$quill" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_for_text "CoreMain called." 100 || fail "run 1: the core did not start"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "run 1: the end of standard input stopped the program"
kill -TERM "$pid"
wait_for_end 50 || fail "run 1: still running 5 s after SIGTERM"
[ "$status" -eq 0 ] || fail "run 1: exit code $status after SIGTERM"
check_shutdown "run 1"

# Run 2: the line "exit" on standard input.
rm -f "$work/in"
mkfifo "$work/in"
"$quill" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for_text "CoreMain called." 100 || fail "run 2: the core did not start"
echo "hello" >&3
sleep 0.2
kill -0 "$pid" 2>/dev/null || fail "run 2: a line other than exit stopped the program"
echo "exit" >&3
wait_for_end 50 || fail "run 2: still running 5 s after \"exit\""
exec 3>&-
[ "$status" -eq 0 ] || fail "run 2: exit code $status after \"exit\""
check_shutdown "run 2"

echo "start_stop: both runs started and shut down"
exit 0
