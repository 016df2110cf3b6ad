#!/usr/bin/env bash
# own-temp.sh <fuzz program> [arguments...]
# Runs a fuzz target, in either build, with a temporary folder of its own, which goes when the
# program ends however it ends: libFuzzer's main exits at -max_total_time without ending what the
# targets made there, and a crash, a timeout or the memory cap ends it at once. The status is the
# program's. A termination request, to this script alone or to its whole process group (a
# cancelled CI job), is passed on, and the folder goes only once the program has ended: removed
# under a program still writing there, it stayed.
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/cvxfuzz-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
program=
stopping=
trap 'stopping=1; [ -z "$program" ] || kill -TERM "$program" 2>/dev/null' TERM INT HUP
# In the background, so that a trap runs when its signal comes rather than after the program; the
# input stays this script's.
TMPDIR=$work "$@" <&0 &
program=$!
[ -z "$stopping" ] || kill -TERM "$program" 2>/dev/null
while :; do
    wait -p ended "$program"
    status=$?
    # A trapped signal ends the wait early, naming no process: the program still runs.
    [ -z "${ended-}" ] && [ "$status" -gt 128 ] || break
done
exit "$status"
