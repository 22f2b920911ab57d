#!/usr/bin/env bash
# Long idle run: starts Quill on the offscreen display with a private instrument directory and
# samples its resident memory, thread count and open descriptors from /proc over a long idle
# period (10 minutes by default), then ends it with "exit" on standard input.
# Usage: longrun.sh [Quill program] [seconds] [sample interval seconds]
#        (defaults: build/bin/Quill, 600, 10)
# Prints every sample and a summary; exits 1 when the thread or descriptor count changed, the
# resident memory of the last minute exceeds the first minute's by more than 1 MiB, or the
# program did not close normally.
set -u
. "$(dirname "$0")/runlib.sh"

here=$(cd "$(dirname "$0")/../.." && pwd)
quill=${1:-$here/build/bin/Quill}
duration=${2:-600}
interval=${3:-10}
rss_margin_kb=1024
work=$(mktemp -d)
trap 'kill -9 "${pid:-}" 2>/dev/null; exec 3>&-; rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen
export QUILL_ROOT="$work/instrument"

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
threads() { awk '/^Threads:/ { print $2 }' "/proc/$1/status"; }
descriptors() { ls "/proc/$1/fd" | wc -l; }

start_fed "$quill"
wait_for_text "the core shows the main frame" 100 ||
    { echo "Quill ended during start-up" >&2; cat "$work/err" >&2; exit 1; }
sleep 5

echo "seconds rss_kb threads descriptors"
samples="$work/samples"
start=$(date +%s)
while :; do
    now=$(( $(date +%s) - start ))
    kill -0 "$pid" 2>/dev/null || { echo "Quill ended during the run" >&2; exit 1; }
    echo "$now $(rss_kb "$pid") $(threads "$pid") $(descriptors "$pid")" | tee -a "$samples"
    [ "$now" -ge "$duration" ] && break
    sleep "$interval"
done

summary=$(awk -v span=60 -v margin="$rss_margin_kb" '
    { t[NR] = $1; r[NR] = $2; th[NR] = $3; fd[NR] = $4 }
    END {
        last = t[NR]
        for (i = 1; i <= NR; i++) {
            if (t[i] <= span) { fs += r[i]; fn++ }
            if (t[i] >= last - span) { ls += r[i]; ln++ }
            if (r[i] > rmax) rmax = r[i]
        }
        first = fs / fn; final = ls / ln
        printf "RSS %d kB first minute, %d kB last minute (max %d kB); threads %d -> %d; descriptors %d -> %d\n",
               first, final, rmax, th[1], th[NR], fd[1], fd[NR]
        exit (final - first <= margin && th[1] == th[NR] && fd[1] == fd[NR]) ? 0 : 1
    }' "$samples")
verdict=$?
echo "$summary"

echo exit >&3
exec 3>&-
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "Quill closed with status $status" >&2; verdict=1; }
[ "$verdict" -eq 0 ] && echo "longrun: nothing grew" || echo "longrun: FAILED"
exit "$verdict"
