#!/usr/bin/env bash
# pch-launcher-check.sh <launcher> <C++ compiler> <work folder>
# The test code's launcher (cmake/pch-if-covered.sh) on the compiler the build uses, in a project of
# two files: one whose header includes what it uses builds on the precompiled header, one whose
# header lacks the include of what the precompiled header holds fails the build. A launcher that
# reads no list of headers off that compiler's precompiled header compiles both on it, and the
# second builds.
set -euo pipefail
launcher="$1"
compiler="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/src"
trap 'rm -rf "$work"' EXIT
cd "$work/src"
printf '#pragma once\n#include <functional>\ninline std::function<int()> answer = [] { return 42; };\n' >whole.h
printf '#pragma once\ninline std::function<int()> answer = [] { return 42; };\n' >lacking.h
printf '#include "whole.h"\n' >whole.cpp
printf '#include "lacking.h"\n' >lacking.cpp
printf 'int held;\n' >held.cpp
cat >CMakeLists.txt <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(check CXX)
set(CMAKE_CXX_STANDARD 20)
add_library(held OBJECT held.cpp)
target_precompile_headers(held PRIVATE <functional>)
set_target_properties(held PROPERTIES CXX_COMPILER_LAUNCHER "$launcher;--")
set(header \${CMAKE_BINARY_DIR}/CMakeFiles/held.dir/cmake_pch.hxx)
foreach(unit whole lacking)
    add_library(\${unit} OBJECT \${unit}.cpp)
    set_source_files_properties(\${unit}.cpp PROPERTIES OBJECT_DEPENDS \${header}\${CMAKE_PCH_EXTENSION})
    set_target_properties(\${unit} PROPERTIES CXX_COMPILER_LAUNCHER "$launcher;\${header};--")
endforeach()
CMAKE
cmake -S . -B ../build -G Ninja -DCMAKE_CXX_COMPILER="$compiler" >../configure.log 2>&1 ||
    { cat ../configure.log; exit 1; }
status=0
if ! cmake --build ../build --target whole >../whole.log 2>&1; then
    echo "a file whose header includes what it uses failed to build:"
    cat ../whole.log
    status=1
fi
if ! grep -q . ../build/CMakeFiles/held.dir/cmake_pch.hxx.*.headers 2>/dev/null; then
    echo "no headers listed beside the precompiled header:"
    ls ../build/CMakeFiles/held.dir/
    status=1
fi
if cmake --build ../build --target lacking >../lacking.log 2>&1; then
    echo "a file whose header lacks <functional> built (on the precompiled header that holds it):"
    cat ../lacking.log
    status=1
elif ! grep -q "lacking.h" ../lacking.log; then
    echo "the build failed elsewhere than in the header lacking the include:"
    cat ../lacking.log
    status=1
fi
exit "$status"
