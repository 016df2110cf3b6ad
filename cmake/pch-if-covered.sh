#!/usr/bin/env bash
# pch-if-covered.sh [--syntax-only] <header.hxx>... -- <compiler command>
# The compiler launcher of the test code. A precompiled header makes every header it holds visible
# to the file compiled on it, so a file that uses a name without including its header would still
# build. A file is therefore compiled on the first of the precompiled headers given whose every
# header the file's own includes reach anyway: what it sees is then what it sees without one, and
# it fails the build just the same when an include is missing. Any other file is compiled plainly.
# Run on a precompiled header's own build (its output ends in .gch, clang's in .pch), it lists the
# headers that header holds beside it, in <output>.headers, which a test file's compile compares with its own.
# --syntax-only: the file is only checked, as a header alone is (cvx_test_headers_alone): the
# compiler writes no code, and the object it would have written is left empty.
set -euo pipefail
export LC_ALL=C
syntax=
if [ "${1:-}" = --syntax-only ]; then
    syntax=1
    shift
fi
candidates=()
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    candidates+=("$1")
    shift
done
shift
command=("$@")

# The headers the command's source reaches through its includes, real paths, one a line, sorted.
headers() {
    local plain=() skip='' arg deps
    for arg in "${command[@]}"; do
        if [ -n "$skip" ]; then
            skip=
            continue
        fi
        case $arg in
        -o | -MT | -MQ | -MF) skip=1 ;;
        -c | -MD | -MMD) ;;
        # clang's "-Xclang -emit-pch" would make the run write a header, no list: both go.
        -emit-pch) unset 'plain[-1]' ;;
        *) plain+=("$arg") ;;
        esac
    done
    # The launchers go: the depfile's names (cmake/depfile-names.sh) are read here as the compiler
    # writes them, and ccache does not take a dependency-only run: the compiler behind it runs it.
    [ "$(basename "${plain[0]}")" != depfile-names.sh ] || plain=("${plain[@]:4}")
    [ "$(basename "${plain[0]}")" != ccache ] || plain=("${plain[@]:1}")
    deps=$(mktemp)
    "${plain[@]}" -M -MT x -MF "$deps" || { rm -f "$deps"; return 1; }
    # A make rule: names apart at spaces the compiler left bare, "\ " and "\#" inside a name, "$$" for "$".
    perl -0777 -ne 's/\\\n/ /g; s/^x://; for (split /(?<!\\)[ \t\n]+/) { s/\\([ #])/$1/g; s/\$\$/\$/g; print "$_\n" if length }' \
        "$deps" | xargs -r -d '\n' realpath | sort -u
    rm -f "$deps"
}

output=
for ((i = 0; i < ${#command[@]}; i++)); do
    [ "${command[i]}" != -o ] || output=${command[i + 1]}
done

if [[ $output == *.gch || $output == *.pch ]]; then
    "${command[@]}"
    here=$(realpath "$(dirname "$output")")
    # The folder's name is no pattern: it may hold any character.
    headers | HERE="$here/" awk 'index($0, ENVIRON["HERE"]) != 1' >"$output.headers.tmp"
    mv "$output.headers.tmp" "$output.headers"
    exit 0
fi

# The command, checking only with --syntax-only.
compile() {
    if [ -z "$syntax" ]; then
        exec "${command[@]}" "$@"
    fi
    "${command[@]}" "$@" -fsyntax-only
    : >"$output"
    exit 0
}

mine=
for pch in "${candidates[@]}"; do
    held=
    for made in "$pch.gch.headers" "$pch.pch.headers"; do
        if [ -f "$made" ]; then held=$made; fi
    done
    [ -n "$held" ] || continue
    # A file the preprocessor refuses gets the compiler's own message.
    [ -n "$mine" ] || mine=$(headers) || compile
    if [ -z "$(comm -23 "$held" - <<<"$mine")" ]; then
        compile -Winvalid-pch -include "$pch"
    fi
done
compile
