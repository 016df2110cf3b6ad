#!/usr/bin/env bash
# appsession-exit-check.sh: the benchmarks' session, started three times at once on a stand-in
# program and base and left as startup.sh leaves it (the listener already ended): each must have a
# display and a window manager of its own, end with the script's own status and leave no display
# server, window manager, program or session folder behind. Times nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/src/app" "$work/build/bench-cache"
printf '#!/bin/sh\nexec sleep 300\n' >"$work/build/src/app/cinovaxel"
chmod +x "$work/build/src/app/cinovaxel"
echo "not a database" >"$work/build/bench-cache/films_50000.data"

sessions=(1 2 3)
for n in "${sessions[@]}"; do
    bash -c '
        source "$1/appsession.sh" "$2"
        app_start
        # The listener ends once it has seen the titled window; here it is ended by hand.
        kill "$LISTENER_PID"
        wait "$LISTENER_PID" || true
        # Still up once all are: a server or manager that found its display taken has ended.
        touch "$3.up"
        for _ in $(seq 600); do [ "$(ls "$4"/*.up | wc -l)" -ge 3 ] && break; sleep 0.1; done
        alive=yes
        kill -0 "$XVFB_PID" && kill -0 "$WM_PID" || alive=no
        echo "$XVFB_PID $WM_PID $APP_PID $SESSION $DISPLAY $alive" >"$3"
        exit 3
    ' session "$here" "$work/build" "$work/started-$n" "$work" >"$work/log-$n" 2>&1 &
    pids[n]=$!
done
failed=0
for n in "${sessions[@]}"; do
    status=0
    wait "${pids[n]}" || status=$?
    if [ ! -s "$work/started-$n" ]; then
        echo "session $n did not start:"
        cat "$work/log-$n"
        failed=1
        continue
    fi
    read -r xvfb wm app session display alive <"$work/started-$n"
    echo "session $n: $(cat "$work/started-$n")"
    displays+=("$display")
    [ "$alive" = yes ] || { echo "session $n lost its display server or window manager:"; cat "$work/log-$n"; failed=1; }
    [ "$status" -eq 3 ] || { echo "session $n ended with $status, not its own 3"; failed=1; }
    for pid in "$xvfb" "$wm" "$app"; do
        if kill -0 "$pid" 2>/dev/null; then
            echo "left running: $(ps -o pid=,args= -p "$pid")"
            kill "$pid" 2>/dev/null || true
            failed=1
        fi
    done
    if [ -e "$session" ]; then
        echo "left behind: $session"
        rm -rf "$session"
        failed=1
    fi
done
if [ "$(printf '%s\n' "${displays[@]}" | sort -u | wc -l)" -ne "${#displays[@]}" ]; then
    echo "sessions shared a display: ${displays[*]}"
    failed=1
fi
exit "$failed"
