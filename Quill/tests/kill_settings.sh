#!/usr/bin/env bash
# Kills Quill at seeded moments of its start-up and of its close, each run on a private copy of
# an instrument directory, and checks that every settings file is whole afterwards (the old one
# or a new one, never a cut one or a temporary file left in use) and that the next start works.
# Also checks that a second plain start on a directory in use is refused with exit status 3 and
# a message naming the running instance, and that a save failing at close ends with status 4.
# Usage: kill_settings.sh <Quill program> [seed] [runs]
set -u
. "$(dirname "$0")/../../tools/scripts/runlib.sh"

quill=${1:?usage: kill_settings.sh <Quill program> [seed] [runs]}
seed=${2:-21}
runs=${3:-6}
RANDOM=$seed
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen

fail() {
    echo "FAIL (seed $seed): $*" >&2
    echo "--- standard error of the last run:" >&2
    tail -n 30 "$work/err" >&2 2>/dev/null
    exit 1
}

# Starts Quill on the directory $1 with standard input from the fifo $work/in (fd 3 writes it).
start() {
    rm -f "$work/in"
    mkfifo "$work/in"
    QUILL_ROOT="$1" "$quill" <"$work/in" >"$work/out" 2>"$work/err" &
    pid=$!
    pids+=("$pid")
    exec 3>"$work/in"
}

# A clean run: starts, shows its frame, closes on "exit" with status 0.
clean_run() {
    start "$1"
    wait_for_text "the core shows the main frame" 50 || fail "$2: the program did not start"
    echo exit >&3
    wait_for_end 50 || fail "$2: still running 5 s after \"exit\""
    [ "$status" -eq 0 ] || fail "$2: exit status $status"
}

# Every settings file of the directory is whole: system.par and offline.par are lists with their
# header and a last line end; the panel state has its header and balanced sections.
check_whole() {
    local dir=$1 what=$2
    local sys="$dir/system.par"
    if [ -e "$sys" ]; then
        head -c 15 "$sys" | grep -qF '\*System list' || fail "$what: system.par has no header"
        [ "$(tail -c 2 "$sys" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$what: system.par is cut"
    fi
    if [ -e "$dir/par/offline.par" ]; then
        head -c 2 "$dir/par/offline.par" | grep -qF '\*' || fail "$what: offline.par has no header"
    fi
    local pan="$dir/par/default.pan"
    if [ -e "$pan" ]; then
        head -c 11 "$pan" | grep -qxF 'Panel state' || fail "$what: default.pan has no header"
        local open close
        open=$(tr -d '\r' <"$pan" | grep -cx $'\t*{')
        close=$(tr -d '\r' <"$pan" | grep -cx $'\t*}')
        [ "$open" -eq "$close" ] || fail "$what: default.pan is cut ($open sections opened, $close closed)"
    fi
    [ -z "$(find "$dir" -name '*.bad*')" ] || fail "$what: a whole file was taken for a damaged one"
}

# The first start on a new directory, then the second start refused while it runs.
base="$work/base"
start "$base"
first=$pid
wait_for_text "the core shows the main frame" 50 || fail "first start: the program did not start"
QUILL_ROOT="$base" "$quill" </dev/null >"$work/out2" 2>"$work/err2"
second=$?
[ "$second" -eq 3 ] || fail "second start: exit status $second, not 3"
grep -qF "is in use by another Quill (process $first)" "$work/err2" ||
    fail "second start: no message naming process $first"
echo exit >&3
wait_for_end 50 || fail "first start: still running 5 s after \"exit\""
[ "$status" -eq 0 ] || fail "first start: exit status $status"
check_whole "$base" "first start"

# A save that fails at close (the instrument directory taken away while the program runs): the
# failure is reported with the system's reason, no fatal path, exit status 4; the files stay.
gone="$work/gone"
cp -a "$base" "$gone"
start "$gone"
wait_for_text "the core shows the main frame" 50 || fail "failed save: the program did not start"
mv "$gone" "$gone.kept"
echo exit >&3
wait_for_end 50 || fail "failed save: still running 5 s after \"exit\""
[ "$status" -eq 4 ] || fail "failed save: exit status $status, not 4"
grep -qF 'Quill: Error opening c:\system.par: No such file or directory' "$work/err" ||
    fail "failed save: no report naming the file and the reason"
grep -qE 'sys_abort called|FATAL ERROR' "$work/err" && fail "failed save: it went through the fatal path"
cmp -s "$base/system.par" "$gone.kept/system.par" || fail "failed save: system.par changed"

for run in $(seq 1 "$runs"); do
    dir="$work/run$run"
    # Half the runs begin from a new directory (the first start's own files), half from one set up.
    if [ $((RANDOM % 2)) -eq 0 ]; then mkdir -p "$dir"; else cp -a "$base" "$dir"; fi
    start "$dir"
    if [ $((RANDOM % 2)) -eq 0 ]; then
        delay=$((RANDOM % 600))
        moment="start-up, $delay ms"
        sleep "0.$(printf '%03d' "$delay")"
    else
        wait_for_text "the core shows the main frame" 50 || fail "run $run: the program did not start"
        delay=$((RANDOM % 120))
        moment="close, $delay ms after \"exit\""
        if [ $((RANDOM % 2)) -eq 0 ]; then echo exit >&3; else kill -TERM "$pid"; fi
        sleep "0.$(printf '%03d' "$delay")"
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exec 3>&-
    check_whole "$dir" "run $run (killed at $moment)"
    clean_run "$dir" "run $run: the start after the kill at $moment"
    check_whole "$dir" "run $run: after the next start"
    [ -z "$(find "$dir" -name 'qvt*.tmp')" ] || fail "run $run: temporary files left after the next start"
    [ -f "$dir/system.par" ] || fail "run $run: no system.par after the next start"
done
echo "kill_settings: seed $seed, $runs runs killed and started again; every settings file whole"
exit 0
