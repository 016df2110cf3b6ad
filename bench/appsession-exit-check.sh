#!/usr/bin/env bash
# appsession-exit-check.sh: the benchmarks' session, started on a stand-in program and base and
# left as startup.sh leaves it (the listener already ended), must end with the script's own status
# and leave no display server, window manager, program or session folder behind. Times nothing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/src/app" "$work/build/bench-cache"
printf '#!/bin/sh\nexec sleep 300\n' >"$work/build/src/app/cinovaxel"
chmod +x "$work/build/src/app/cinovaxel"
echo "not a database" >"$work/build/bench-cache/films_50000.data"

status=0
bash -c '
    source "$1/appsession.sh" "$2"
    app_start
    # The listener ends once it has seen the titled window; here it is ended by hand.
    kill "$LISTENER_PID"
    wait "$LISTENER_PID" || true
    echo "$XVFB_PID $WM_PID $APP_PID $SESSION" >"$3"
    exit 3
' session "$here" "$work/build" "$work/started" || status=$?
[ -s "$work/started" ] || { echo "the session did not start"; exit 1; }
read -r xvfb wm app session <"$work/started"
echo "session: $(cat "$work/started")"
failed=0
[ "$status" -eq 3 ] || { echo "the script ended with $status, not its own 3"; failed=1; }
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
exit "$failed"
