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
# Three times as many tests as cores, and three more: most of a test's time goes to waiting on its
# child programs, servers and windows, and some cases wait a quarter of a minute or more. On 2
# cores three a core left the cores idle an eighth of a cold run (443 s); three more kept them busy
# (404 s).
ctest --output-on-failure --timeout 300 -j "$((3 * $(nproc) + 3))" "$@"
