#!/usr/bin/env bash
# own-temp.sh <fuzz program> [arguments...]
# Runs a fuzz target, in either build, with a temporary folder of its own, which goes when the
# program ends however it ends: libFuzzer's main exits at -max_total_time without ending what the
# targets made there, and a crash, a timeout or the memory cap ends it at once. The status is the
# program's.
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/cvxfuzz-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
TMPDIR=$work "$@"
