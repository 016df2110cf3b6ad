#!/usr/bin/env bash
# Time from starting the program on the 50,000-film benchmark base to its titled main window on
# screen, under Xvfb and openbox; each run a fresh start, then the median.
# Usage: bench/startup.sh [build folder] [runs, 5 by default]
source "$(dirname "$0")/appsession.sh"
runs="${2:-5}"

times=()
for run in $(seq "$runs"); do
    start=$(now)
    app_start
    app_wait_title
    end=$TITLE_TIME
    # The main process's own processor time by then: less swayed by a busy machine.
    cpu=$(awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$APP_PID/stat")
    times+=("$(echo "$end - $start" | bc)")
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    echo "run $run: ${times[-1]} s (processor ${cpu} s)"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "start-up to the titled window: median $median s of $runs runs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
