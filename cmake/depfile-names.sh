#!/usr/bin/env bash
# depfile-names.sh <build folder> <source folder> -- <compiler command>
# Runs the compile, then writes the names of its depfile (-MF) from the build folder, and those of
# the source folder through the link to it there (cvx-source): Ninja 1.11 reads a name of a depfile
# only up to the first of a few characters it does not take (' & ; and others), and in a checkout
# whose path held one it compiled again, at every build, each file that read a name cut so.
set -uo pipefail
build=$1
source=$2
shift 3
depfile=
arguments=("$@")
for ((i = 0; i + 1 < ${#arguments[@]}; i++)); do
    [ "${arguments[i]}" != -MF ] || depfile=${arguments[i + 1]}
done
"$@" || exit
[ -n "$depfile" ] && [ -f "$depfile" ] || exit 0
# Each folder as the compiler writes it in a make rule: "\ " and "\#" inside a name, "$$" for "$".
# The build folder first: it may lie inside the source folder.
BUILD=$build/ SOURCE=$source/ perl -0777 -i -pe '
    BEGIN { sub rule { my $n = shift; $n =~ s/([ #])/\\$1/g; $n =~ s/\$/\$\$/g; return $n } }
    my ($b, $s) = (rule($ENV{BUILD}), rule($ENV{SOURCE}));
    s/\Q$b\E//g;
    s/\Q$s\E/cvx-source\//g;' "$depfile"
