#!/bin/sh
# syntax-only.sh <compiler> <arguments...>
# The compiler launcher of the checks that a test file compiles on its own (cvx_check_alone):
# the file is read and checked, no code is made. The empty object file left under the name the
# build asked for is its mark that the file passed; the compiler's list of what the file read
# tells the build when to check it again.
set -eu
out=
prev=
for argument in "$@"; do
    [ "$prev" = "-o" ] && out=$argument
    prev=$argument
done
"$@" -fsyntax-only
: >"$out"
