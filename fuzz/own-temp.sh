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
# The program's parent tells its process ID, then its status: it ignores termination requests
# once the program runs, so that it is there to tell. (bash's own wait here lost the status of a
# program that ended while a trap ran.)
exec {input}<&0 {output}>&1
exec {told}< <(
    trap '' TERM INT HUP
    (
        trap - TERM INT HUP
        TMPDIR=$work exec "$@"
    ) <&"$input" >&"$output" &
    echo "$!"
    wait "$!"
    echo "$?"
)
parent=$!
exec {input}<&- {output}>&-
# A line of the parent's into the variable named; a trapped signal ends a read early, and then it
# reads on.
told() {
    local why
    while :; do
        read -r "$1" <&"$told" && return 0
        why=$?
        [ "$why" -gt 128 ] || return 1
    done
}
told program || exit 2
[ -z "$stopping" ] || kill -TERM "$program" 2>/dev/null
told status || exit 2
# Nothing of ours outlives this script: the parent, left to end on its own after it, stayed in the
# process group as a zombie until init reaped it. A trapped signal ends a wait early too.
until wait "$parent" 2>/dev/null; [ $? -le 128 ]; do :; done
exit "$status"
