#!/usr/bin/env bash
# temp-folders-check.sh start|check <folder>
# The temporary folder that a ctest run gives its tests, this build tree's own: start makes it
# empty before the first test; check, after the last, fails when a test's folder (cvxtest-*) or a
# MariaDB server's (cvx-mariadb-*) is still there 20 s on, naming what it held, and removes the
# folder either way.
set -euo pipefail
action="$1"
folder="$2"
case "$action" in
start)
    rm -rf "$folder"
    mkdir -p "$folder"
    ;;
check)
    leftover() {
        find "$folder" -mindepth 1 -maxdepth 1 \( -name 'cvxtest-*' -o -name 'cvx-mariadb-*' \) 2>/dev/null | sort || true
    }
    # The folder of a test that CTest killed goes once its keeper has ended the test's programs,
    # a few seconds after the kill: waited for while any is there.
    left=$(leftover)
    for _ in $(seq 100); do
        [ -n "$left" ] || break
        sleep 0.2
        left=$(leftover)
    done
    status=0
    if [ -n "$left" ]; then
        echo "test folders left in $folder:"
        while IFS= read -r d; do
            echo "    $(basename "$d"): $(find "$d" -mindepth 1 -maxdepth 2 -printf '%P ' | head -c 300)"
        done <<<"$left"
        status=1
    fi
    rm -rf "$folder"
    exit "$status"
    ;;
*)
    echo "usage: $0 start|check <folder>" >&2
    exit 2
    ;;
esac
