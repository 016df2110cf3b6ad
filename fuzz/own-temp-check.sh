#!/usr/bin/env bash
# own-temp-check.sh <own-temp.sh> <fuzz program> <input>
# A fuzz target stopped before its main's end (here by a file size cap of 0 on its first write)
# leaves nothing in the temporary folder, and its run fails.
set -euo pipefail
outer=$(mktemp -d)
trap 'rm -rf "$outer" "$outer.log"' EXIT
status=0
(
    ulimit -f 0
    TMPDIR=$outer "$1" "$2" "$3"
) >"$outer.log" 2>&1 || status=$?
log=$(cat "$outer.log")
if [ "$status" -le 128 ]; then
    echo "the target was not stopped by the file size cap (status $status):"
    echo "$log"
    exit 1
fi
left=$(find "$outer" -mindepth 1 -printf '%P\n')
if [ -n "$left" ]; then
    echo "left in the temporary folder:"
    echo "$left" | sed 's/^/    /'
    exit 1
fi
echo "stopped with status $status, nothing left"
