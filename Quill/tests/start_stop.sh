#!/usr/bin/env bash
# Starts Quill on the offscreen display with a fresh instrument directory (made by the program),
# waits until its core has started (it shows the main frame), and stops it: first with SIGTERM
# (standard input at its end, which must not stop it), then with a line "exit" on standard input.
# Each run must close through the main frame and the core's shutdown and end with exit code 0.
# The first run must also leave system.par in the instrument directory; the second, which turns
# logging on through the saved debug filter, a debuglog.log in the log directory.
# Usage: start_stop.sh <path of the Quill program>
set -u
. "$(dirname "$0")/../../tools/scripts/runlib.sh"

quill=${1:?usage: start_stop.sh <Quill program>}
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export QUILL_ROOT="$work/instrument"

fail() {
    echo "FAIL: $*" >&2
    echo "--- output of the run:" >&2
    cat "$work/out" "$work/err" >&2 2>/dev/null
    echo "--- instrument directory:" >&2
    find "$QUILL_ROOT" >&2 2>/dev/null
    exit 1
}

check_shutdown() {
    grep -qF "CMainFrame::OnClose called" "$work/err" || fail "$1: the main frame was not closed"
    grep -qF "CQuillApp::ExitInstance() exit" "$work/err" || fail "$1: the shutdown hand-shake did not end"
}

# Run 0: "/RegServer" writes the local server's registry entries and ends without starting the core
# (in an instrument directory of its own: the runs below need theirs made by the program).
QUILL_ROOT="$work/regroot" "$quill" /RegServer </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_for_end 40 || fail "run 0: still running 4 s after /RegServer"
[ "$status" -eq 0 ] || fail "run 0: exit code $status after /RegServer"
grep -qF "LocalServer32]" "$work/regroot/quill.reg" 2>/dev/null || fail "run 0: the server was not registered"
grep -qF "MainEntryForCv" "$work/err" && fail "run 0: the core was started"

# Run 1: SIGTERM, standard input at its end from the start.
"$quill" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_for_text "the core shows the main frame" 50 || fail "run 1: the core did not start"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "run 1: the end of standard input stopped the program"
kill -TERM "$pid"
wait_for_end 40 || fail "run 1: still running 4 s after SIGTERM"
[ "$status" -eq 0 ] || fail "run 1: exit code $status after SIGTERM"
check_shutdown "run 1"
[ -n "$(find "$QUILL_ROOT" -iname system.par -size +0c)" ] || fail "run 1: no system.par written"
# With the default filters logging is off, so a fresh instrument sends no log text.
[ -z "$(find "$QUILL_ROOT" -name debuglog.log)" ] || fail "run 1: log text was sent with logging off"

# Run 2 logs every enabled category: the saved debug filter gets LogAllChecked.
pan=$(find "$QUILL_ROOT" -iname default.pan | head -n 1)
[ -n "$pan" ] || fail "run 1: no default.pan written"
grep -qF "Filter flags = Always" "$pan" || fail "run 1: default.pan holds no debug filter"
# The screen window was open: its placement came back into the panel state when it closed.
tr -d '\r' <"$pan" | grep -A5 -x "Corvane Control" | grep -qx "$(printf '\tXs = 640')" ||
    fail "run 1: default.pan holds no placement of the screen window"
sed -i 's/Filter flags = Always/Filter flags = Always LogAllChecked/' "$pan"

# Run 2: the line "exit" on standard input, same instrument directory.
rm -f "$work/in"
mkfifo "$work/in"
"$quill" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for_text "the core shows the main frame" 50 || fail "run 2: the core did not start"
echo "hello" >&3
sleep 0.2
kill -0 "$pid" 2>/dev/null || fail "run 2: a line other than exit stopped the program"
echo "exit" >&3
wait_for_end 40 || fail "run 2: still running 4 s after \"exit\""
exec 3>&-
[ "$status" -eq 0 ] || fail "run 2: exit code $status after \"exit\""
check_shutdown "run 2"
log="$QUILL_ROOT/log/debuglog.log"
[ -f "$log" ] || fail "run 2: the debug server wrote no debuglog.log in the log directory"
head -n 1 "$log" | grep -qF "Debug Log. (Contents determined by filters set in debug box.)" ||
    fail "run 2: debuglog.log lacks its header"
grep -qF "Started:  " "$log" || fail "run 2: debuglog.log lacks its Started line"

echo "start_stop: both runs started and shut down"
exit 0
