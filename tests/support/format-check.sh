#!/usr/bin/env bash
# format-check.sh <source root>
# Fails when a C++ file of the project differs from what clang-format makes of it with the
# committed .clang-format, and names the files. New files not yet committed count too.
set -euo pipefail
root="$1"
cd "$root"
if git rev-parse --git-dir >/dev/null 2>&1; then
    list=$(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' '*.c')
else
    list=$(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \))
fi
if [ -z "$list" ]; then
    echo "no source files found under $root" >&2
    exit 2
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# Many files to a call, a few calls at once: one call per file took minutes on a busy machine.
status=0
printf '%s\n' "$list" | xargs -d '\n' -P 4 -n 40 clang-format --style=file --dry-run --Werror >"$out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "These files differ from .clang-format (run: clang-format -i <file>):"
    grep -oE '^[^:]+\.(cpp|h|hpp|cc|c):' "$out" | sed 's/:$//' | sort -u | sed 's/^/    /'
    grep -q . "$out" || echo "clang-format failed without a message (status $status)"
    exit 1
fi
echo "$(wc -l <<<"$list") files match .clang-format"
