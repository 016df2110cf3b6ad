#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time:
#   scripts/fuzz.sh [seconds] [target...]     (default: 60 seconds, every fuzz target)
# Exits non-zero when any target failed to build or found something, after running the rest.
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
# Every target runs, whichever failed before it; the failed ones are named at the end.
failed=()
for t in "${targets[@]}"; do
    if ! cmake --build build-fuzz -j "${CVX_BUILD_JOBS:-3}" --target "${t}_run"; then
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz.sh: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: all ${#targets[@]} targets ran to their end"
