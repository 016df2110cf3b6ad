#!/usr/bin/env bash
# Configures (once) and builds everything into build/, or into the folder CVX_BUILD_DIR names.
set -euo pipefail
cd "$(dirname "$0")/.."

# Precompiled headers with ccache: these sloppiness settings let ccache reuse them.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Paths relative to the checkout, so another clone of the project reuses the cache. ccache reads a
# "$" in its settings as a variable's: one of the checkout's path goes through a variable that holds it.
export CVX_DOLLAR='$'
dollar='${CVX_DOLLAR}'
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-${PWD//\$/$dollar}}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# CVX_TEST_UNITY_BATCH=N compiles the test files N at a time (cmake/CvxOptions.cmake).
options=()
[ -z "${CVX_TEST_UNITY_BATCH:-}" ] || options+=("-DCVX_TEST_UNITY_BATCH=$CVX_TEST_UNITY_BATCH")
# CVX_UNITY_BATCH=N compiles the libraries' files N at a time.
[ -z "${CVX_UNITY_BATCH:-}" ] || options+=("-DCVX_UNITY_BATCH=$CVX_UNITY_BATCH")
# CVX_DEBUG_LEVEL=N gives the libraries -gN (cmake/CvxOptions.cmake).
[ -z "${CVX_DEBUG_LEVEL:-}" ] || options+=("-DCVX_DEBUG_LEVEL=$CVX_DEBUG_LEVEL")
dir="${CVX_BUILD_DIR:-build}"
# clang compiles the project in 60 % of g++'s time (a cold build's steps: 814 s against 1,400),
# its test files in half. A tree is built with the compiler it was first configured with; CC and
# CXX choose another for a new one (CC=gcc CXX=g++ builds with g++).
export CC="${CC:-clang}" CXX="${CXX:-clang++}"
if [ ! -f "$dir/build.ninja" ] || [ "${#options[@]}" -gt 0 ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}"
fi
# CVX_BUILD_TARGETS="a b" builds only those targets (and what they need).
targets=()
for t in ${CVX_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${CVX_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
