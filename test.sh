#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The tests' temporary folder is made in the TMPDIR the build was configured with (cmake/CvxOptions.cmake):
# run with another, the build is configured again.
if [ -f build/CMakeCache.txt ] &&
    [ "$(sed -n 's/^CVX_TEST_TMPDIR_FROM:INTERNAL=//p' build/CMakeCache.txt)" != "${TMPDIR-}" ]; then
    cmake build > /dev/null
fi
./scripts/build.sh
cd build
# Three times as many tests as cores: most of a test's time goes to waiting on its child programs,
# servers and windows. On 2 cores twice as many took a third off the run, and three times a quarter
# of what was left (4m57s, then 3m43s).
ctest --output-on-failure --timeout 300 -j "$((3 * $(nproc)))" "$@"
