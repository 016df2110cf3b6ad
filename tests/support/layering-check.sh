#!/usr/bin/env bash
# layering-check.sh <Qt Widgets library> <core static libraries...> -- <core test executables...>
# Fails when a core library refers to a symbol that Qt Widgets defines (a core file that calls a
# widget class builds, since the program links Widgets anyway), or when a test of core code
# needs the Widgets library. The split it holds: docs/decisions/core-ui-split.md. Given another
# library (libxcb), it checks the core libraries for that one's symbols alike.
set -euo pipefail
widgets="$1"
shift
defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
nm -D --defined-only "$widgets" | awk '{ sub(/@.*/, "", $NF); print $NF }' | sort -u >"$defined"
if [ ! -s "$defined" ]; then
    echo "no symbols read from $widgets" >&2
    exit 2
fi
status=0
checked=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    used=$(nm -u "$1" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u | comm -12 - "$defined")
    checked=$((checked + 1))
    if [ -n "$used" ]; then
        echo "$(basename "$1") is a core library and uses $(basename "$widgets"):"
        echo "$used" | c++filt | sed 's/^/    /'
        status=1
    fi
    shift
done
[ $# -gt 0 ] && shift
for exe in "$@"; do
    if [ ! -f "$exe" ]; then
        echo "$exe is missing: build it first"
        status=1
    # Read whole before searching: a grep -q stopping early could fail the pipeline (pipefail).
    elif grep -q 'NEEDED.*Qt6Widgets' <<<"$(readelf -d "$exe")"; then
        echo "$(basename "$exe") tests core code and links Qt Widgets"
        status=1
    fi
done
echo "$checked core libraries and $# core test executables checked"
exit $status
