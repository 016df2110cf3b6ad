#!/usr/bin/env bash
# pairs-check.sh <benchmark program> [<argument>...]
# Runs every pair the program declares (--pairs), its report in JSON both on the output and in a
# --benchmark_out file: each a document alone (the pairs' lines go to the error output) of the same
# benchmarks, none of them failed. The program's status is that of its pairs' goals. Then runs the
# first side alone: its pair fails, naming the side that did not run.
set -uo pipefail
program=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
"$program" --pairs --benchmark_format=json --benchmark_out="$out/kept.json" --benchmark_out_format=json "$@" \
    >"$out/shown.json" || status=1
# The names of a document's benchmarks, one a line; it fails on no document, none run or one failed.
names() {
    jq -e -r '.benchmarks | if length == 0 or any(.error_occurred) then error("none ran, or one failed")
        else .[].name end' "$1" | sort
}
shown=$(names "$out/shown.json") || { echo "the report on the output holds no benchmarks that all ran"; status=1; }
kept=$(names "$out/kept.json") || { echo "the --benchmark_out file holds no benchmarks that all ran"; status=1; }
if [ "$shown" != "$kept" ]; then
    printf 'the --benchmark_out file names other benchmarks than the report:\n%s\n' "$kept"
    status=1
fi
first=$("$program" --pairs --benchmark_list_tests "$@" | head -n 1)
if alone=$("$program" --benchmark_filter="^$first\$" "$@" 2>&1); then
    printf 'a pair held with its side beside %s not run:\n%s\n' "$first" "$alone"
    status=1
elif ! grep -q 'BM_[^ ]* did not run' <<<"$alone"; then
    printf 'with only %s run, no pair named the side that did not run:\n%s\n' "$first" "$alone"
    status=1
fi
exit "$status"
