#!/usr/bin/env bash
# Time from starting the program on the 50,000-film benchmark base to its titled main window on
# screen, and to the first frame in which that window is painted, under Xvfb and openbox; each run
# a fresh start, then the medians. A window mapped before the program paints it is black under Xvfb.
# Usage: bench/startup.sh [build folder] [runs, 5 by default]
source "$(dirname "$0")/appsession.sh"
runs="${2:-5}"

median()
{
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

titles=()
paints=()
for run in $(seq "$runs"); do
    start=$(now)
    app_start painted
    app_wait_title
    if [ -z "$PAINT_TIME" ]; then
        echo "the main window was never seen painted; the program's log:" >&2
        cat "$SESSION/app.log" >&2
        exit 1
    fi
    # The main process's own processor time by then: less swayed by a busy machine.
    cpu=$(awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$APP_PID/stat")
    titles+=("$(echo "$TITLE_TIME - $start" | bc)")
    paints+=("$(echo "$PAINT_TIME - $start" | bc)")
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    echo "run $run: titled ${titles[-1]} s, painted ${paints[-1]} s (processor ${cpu} s)"
done
echo "start-up to the titled window: median $(median "${titles[@]}") s;" \
    "to the painted window: median $(median "${paints[@]}") s; of $runs runs," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
