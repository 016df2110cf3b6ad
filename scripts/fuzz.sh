#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time:
#   scripts/fuzz.sh [seconds] [target...]     (default: 60 seconds, every fuzz target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
# clang, and its fuzzer and sanitizer runtimes (only recommended by clang, which the install leaves out).
./scripts/install-deps.sh clang libclang-rt-dev
if [ ! -f build-fuzz/build.ninja ]; then
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCVX_BUILD_FUZZ=ON -DCVX_BUILD_BENCH=OFF
fi
cmake -B build-fuzz -DCVX_FUZZ_SECONDS="$seconds" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    # Every target fuzz/CMakeLists.txt defines, as the configure step wrote them down.
    mapfile -t targets <build-fuzz/fuzz-targets.txt
fi
for t in "${targets[@]}"; do
    cmake --build build-fuzz -j "${CVX_BUILD_JOBS:-3}" --target "${t}_run"
done
