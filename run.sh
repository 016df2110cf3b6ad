#!/usr/bin/env bash
# Installs what is missing, builds, and starts Cinovaxel.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
# The web view's sandbox cannot run for root; a root session (containers, CI) runs it without.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec ./build/src/app/cinovaxel "$@"
