#!/usr/bin/env bash
# own-temp-check.sh <own-temp.sh> <fuzz program> <input>
# A fuzz target stopped before its main's end (here by a file size cap of 0 on its first write)
# leaves nothing in the temporary folder, and its run fails. A termination request, to the wrapper
# alone or to its whole process group, reaches a target still writing there; the folder goes once
# the target has ended, and the status is the target's.
set -euo pipefail
outer=$(mktemp -d)
groups=()
trap 'for g in "${groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done; rm -rf "$outer" "$outer.log"' EXIT
failed=0
empty() {
    local left
    left=$(find "$outer" -mindepth 1 -printf '%P\n')
    if [ -n "$left" ]; then
        echo "$1: left in the temporary folder:"
        echo "$left" | sed 's/^/    /'
        failed=1
    fi
}

status=0
(
    ulimit -f 0
    TMPDIR=$outer "$1" "$2" "$3"
) >"$outer.log" 2>&1 || status=$?
if [ "$status" -le 128 ]; then
    echo "the target was not stopped by the file size cap (status $status):"
    cat "$outer.log"
    exit 1
fi
empty "stopped by the file size cap"
echo "stopped by the file size cap with status $status"

# A target that still writes in its folder once asked to end, then ends with a status of its own.
target='
import os, signal
def stop(*_):
    with open(os.path.join(os.environ["TMPDIR"], "late"), "w") as f:
        f.write("x")
    print("late write made", flush=True)
    os._exit(3)
signal.signal(signal.SIGTERM, stop)
open(os.path.join(os.environ["TMPDIR"], "early"), "w").close()
print("ready", flush=True)
while True:
    signal.pause()
'
for whom in wrapper group; do
    coproc RUN { TMPDIR=$outer exec setsid "$1" python3 -c "$target"; }
    pid=$RUN_PID
    groups+=("$pid")
    exec {said}<&"${RUN[0]}"
    line=
    read -r -t 60 -u "$said" line || true
    if [ "$line" != ready ] || [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" != "$pid" ]; then
        echo "$whom: the target did not start in a group of the wrapper's own (\"$line\")"
        exit 1
    fi
    if [ "$whom" = wrapper ]; then kill -TERM "$pid"; else kill -TERM -- "-$pid"; fi
    status=0
    wait "$pid" || status=$?
    # The wrapper ends once its program and its own helpers have ended and been reaped: anything
    # of its group still there, even a zombie, was left behind.
    if kill -0 -- "-$pid" 2>/dev/null; then
        echo "$whom: the wrapper ended (status $status) while its group still held:"
        ps -eo pgid=,pid=,stat=,args= | awk -v g="$pid" '$1 == g { $1 = "   "; print }'
        kill -KILL -- "-$pid"
        failed=1
    fi
    rest=$(cat <&"$said")
    exec {said}<&-
    [ "$rest" = "late write made" ] || { echo "$whom: the target's last write: \"$rest\""; failed=1; }
    [ "$status" = 3 ] || { echo "$whom: status $status, not the target's 3"; failed=1; }
    empty "terminated, to the $whom"
    echo "terminated, to the $whom: status $status"
done
exit "$failed"
