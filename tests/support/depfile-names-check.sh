#!/usr/bin/env bash
# depfile-names-check.sh <CvxDepfileNames.cmake> <C++ compiler> <ninja> <work folder>
# A project of a precompiled header and a file that includes a header of its own, built with Ninja in
# the folder given (whose name holds characters Ninja's depfile reader stops at) with the build's own
# handling of such paths: built a second time it compiles nothing, and a change to the header
# compiles the file again. Ninja 1.11 cut the depfile's names at those characters, and compiled
# every such file at every build.
set -euo pipefail
module="$1"
compiler="$2"
ninja="$3"
work="$4"
rm -rf "$work"
mkdir -p "$work/src"
trap 'rm -rf "$work"' EXIT
cd "$work/src"
printf '#pragma once\ninline int answer() { return 42; }\n' >own.h
printf '#include "own.h"\n#include <vector>\nint value() { return answer() + int(std::vector<int>(2).size()); }\n' >file.cpp
cat >CMakeLists.txt <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(check CXX)
set(CMAKE_CXX_STANDARD 20)
include("$module")
add_library(file OBJECT file.cpp)
target_precompile_headers(file PRIVATE <vector>)
CMAKE
cmake -S . -B ../build -G Ninja -DCMAKE_MAKE_PROGRAM="$ninja" -DCMAKE_CXX_COMPILER="$compiler" \
    >../configure.log 2>&1 || { cat ../configure.log; exit 1; }
build() { "$ninja" -C ../build >../build.log 2>&1 || { cat ../build.log; exit 1; }; }
compiled() { grep -c 'Building CXX' ../build.log || true; }
build
[ "$(compiled)" -ge 2 ] || { echo "the first build compiled nothing:"; cat ../build.log; exit 1; }
status=0
build
if [ "$(compiled)" -ne 0 ]; then
    echo "a second build with no change compiled again:"
    cat ../build.log
    "$ninja" -C ../build -t deps
    status=1
fi
touch own.h
build
if ! grep -q 'file.cpp' ../build.log; then
    echo "a change to the file's own header did not compile it again:"
    cat ../build.log
    status=1
fi
exit "$status"
