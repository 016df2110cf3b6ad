#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
cd build
# Twice as many tests as cores: most of a test's time goes to waiting on its child programs, servers
# and windows, and on 2 cores this took a third off the run.
ctest --output-on-failure --timeout 300 -j "$((2 * $(nproc)))" "$@"
