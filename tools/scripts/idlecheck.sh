#!/usr/bin/env bash
# Idle CPU check: starts Quill on the offscreen display with a private instrument directory,
# lets it settle, then measures the CPU time it (and its debug-message server) used over an idle
# period, read from /proc. Ends the program with "exit" on standard input.
# Usage: idlecheck.sh [Quill program] [idle seconds]   (defaults: build/bin/Quill, 60)
# Prints the figures; exits 1 when the program used 0.5 % of one core or more, or did not close
# normally.
set -u
. "$(dirname "$0")/runlib.sh"

here=$(cd "$(dirname "$0")/../.." && pwd)
quill=${1:-$here/build/bin/Quill}
idle=${2:-60}
limit_percent=0.5
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export QUILL_ROOT="$work/instrument"
ticks=$(getconf CLK_TCK)

# CPU time of a process and its ended threads, in clock ticks (utime + stime from /proc).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

start_fed "$quill"
wait_for_text "the core shows the main frame" 100 ||
    { echo "Quill ended during start-up" >&2; cat "$work/err" >&2; exit 1; }
# Let the splash go and start-up work settle before measuring.
sleep 5
server=$(pgrep -P "$pid" -x OtCvDeb | head -n 1)

q0=$(cpu_ticks "$pid"); s0=$([ -n "$server" ] && cpu_ticks "$server" || echo 0); t0=$(date +%s.%N)
sleep "$idle"
q1=$(cpu_ticks "$pid"); s1=$([ -n "$server" ] && cpu_ticks "$server" || echo 0); t1=$(date +%s.%N)

report=$(awk -v q=$((q1 - q0)) -v s=$((s1 - s0)) -v hz="$ticks" -v t0="$t0" -v t1="$t1" \
    -v limit="$limit_percent" 'BEGIN {
        wall = t1 - t0
        qp = 100 * q / hz / wall
        sp = 100 * s / hz / wall
        printf "idle %.1f s: Quill %.3f s CPU (%.3f %% of one core), OtCvDeb %.3f s CPU (%.3f %%)\n",
               wall, q / hz, qp, s / hz, sp
        exit (qp < limit) ? 0 : 1
    }')
verdict=$?
echo "$report"
echo "threads: $(ls /proc/$pid/task | wc -l), descriptors: $(ls /proc/$pid/fd | wc -l)"

echo exit >&3
exec 3>&-
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "Quill closed with status $status" >&2; verdict=1; }
[ "$verdict" -eq 0 ] && echo "idlecheck: under $limit_percent % of one core" ||
    echo "idlecheck: FAILED (limit $limit_percent % of one core)"
exit "$verdict"
