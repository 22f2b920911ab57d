#!/usr/bin/env bash
# Faults around the program's helpers, from outside, with a private copy of the program (so that
# its dump.tab, which lives beside the program, is this test's own) and a private instrument
# directory on the offscreen display.
# Run 1: dump.tab holds a dump and another process holds the file's lock: start-up goes on (the
#   core shows the main frame) and says so; the debug-message server is then killed; "exit" on
#   standard input still closes through the shutdown with status 0, the loss named on standard
#   error and no "sysman error"; the dump is still in dump.tab.
# Run 2: the lock is gone: the dump is taken at this start (its size line is cut from dump.tab).
# Usage: helper_faults.sh <Quill program> <OtCvDeb program>
set -u
. "$(dirname "$0")/../../tools/scripts/runlib.sh"

quill=${1:?usage: helper_faults.sh <Quill program> <OtCvDeb program>}
server=${2:?usage: helper_faults.sh <Quill program> <OtCvDeb program>}
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null; exec 3>&- 4<&-; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export QUILL_ROOT="$work/instrument"

fail() {
    echo "FAIL: $*" >&2
    echo "--- output of the run:" >&2
    cat "$work/out" "$work/err" >&2 2>/dev/null
    exit 1
}

mkdir "$work/bin"
for program in "$quill" "$server"; do
    ln "$program" "$work/bin/" 2>/dev/null || cp "$program" "$work/bin/" || fail "cannot copy $program"
done
map="${quill}.map"
[ -f "$map" ] && cp "$map" "$work/bin/"

# Starts the private program with a line-fed standard input on descriptor 3.
start() {
    rm -f "$work/in"
    mkfifo "$work/in"
    "$work/bin/Quill" <"$work/in" >"$work/out" 2>"$work/err" 4<&- &
    pid=$!
    exec 3>"$work/in"
}

close_with_exit() {
    echo "exit" >&3
    wait_for_end 100 || fail "$1: still running 10 s after \"exit\""
    exec 3>&-
    [ "$status" -eq 0 ] || fail "$1: exit code $status after \"exit\""
    grep -qF "CQuillApp::ExitInstance() exit" "$work/err" || fail "$1: the shutdown hand-shake did not end"
    grep -qF "sysman error" "$work/err" && fail "$1: the close ended in \"sysman error\""
    return 0
}

dump=$'the last run\'s dump\r\n'
printf '%s@DumpSize: %08X\r\n' "$dump" "${#dump}" >"$work/bin/dump.tab"
whole=$(cat "$work/bin/dump.tab")

# Run 1.
exec 4<"$work/bin/dump.tab"
flock -x 4 || fail "cannot lock dump.tab"
start
wait_for_text "the core shows the main frame" 100 || fail "run 1: start-up stopped at the locked dump.tab"
grep -qF "dump.tab is locked by another process" "$work/err" || fail "run 1: the locked dump.tab was not named"
debserver=$(pgrep -P "$pid" -x OtCvDeb)
[ -n "$debserver" ] || fail "run 1: no debug-message server runs beside the program"
kill -KILL "$debserver"
close_with_exit "run 1"
grep -qF "The debug-message server OtCvDeb (process $debserver) has ended" "$work/err" ||
    fail "run 1: the loss of the debug-message server was not named"
[ "$(cat "$work/bin/dump.tab")" = "$whole" ] || fail "run 1: dump.tab changed under another's lock"
exec 4<&-

# Run 2.
start
wait_for_text "the core shows the main frame" 100 || fail "run 2: the core did not start"
close_with_exit "run 2"
grep -qF "dump.tab is locked" "$work/err" && fail "run 2: dump.tab still counted as locked"
grep -qF "@DumpSize" "$work/bin/dump.tab" && fail "run 2: the dump was not taken"

echo "helper_faults: a locked dump.tab and a lost debug-message server leave a normal close"
exit 0
