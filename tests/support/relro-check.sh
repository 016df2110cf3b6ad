#!/usr/bin/env bash
# relro-check.sh <build folder>
# Fails when a program or module the build made can't be loaded: the loader makes the region that is
# read-only after relocation (PT_GNU_RELRO) read-only page by page, and fails the whole start when one
# of those pages is in no segment it mapped ("cannot apply additional memory protection after
# relocation"). A linker that puts thread-local zeroes in front of that region lays programs out so,
# depending on their sizes, and so on the checkout's path.
set -euo pipefail
build="$1"
page=$(getconf PAGESIZE)
checked=0
status=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    headers=$(readelf -lW "$file" 2>/dev/null) || continue
    checked=$((checked + 1))
    # glibc protects [start rounded down, end rounded down) to the page: each such page must be mapped.
    loads=()
    relro=()
    while read -r kind _ vaddr _ _ memsz _; do
        case "$kind" in
        LOAD) loads+=("$((vaddr - vaddr % page)) $((vaddr + memsz))") ;;
        GNU_RELRO) relro=("$vaddr" "$((vaddr + memsz))") ;;
        esac
    done < <(grep -E '^ +(LOAD|GNU_RELRO) ' <<<"$headers")
    [ ${#relro[@]} -eq 2 ] || continue
    start=$((relro[0] - relro[0] % page))
    end=$((relro[1] - relro[1] % page))
    for ((p = start; p < end; p += page)); do
        mapped=0
        for load in "${loads[@]}"; do
            read -r lo hi <<<"$load"
            if ((p >= lo && p < hi)); then
                mapped=1
                break
            fi
        done
        if ((!mapped)); then
            printf 'page 0x%x of the read-only region is in no segment of %s\n' "$p" "$file"
            status=1
            break
        fi
    done
done < <(find "$build" -type f \( -perm -u+x -o -name '*.so' \) -not -path '*/CMakeFiles/*' -print0)
if [ "$checked" -lt 10 ]; then
    echo "only $checked programs found in $build: the check would prove nothing"
    exit 1
fi
exit $status
