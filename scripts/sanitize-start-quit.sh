#!/usr/bin/env bash
# Builds the program with the address and undefined-behaviour sanitizers into build-asan/, starts
# it as a new user does (an X server of its own, a fresh HOME: the main window and the set-up
# assistant), asks it to quit with SIGTERM as a session does, and exits 0 only when it ended clean:
# its status 0, the leak check included, and no web page left to outlive the web engine's profile
# (Qt says so; the leak check can't: the engine still holds it).
#   scripts/sanitize-start-quit.sh
# The leaks that are the libraries' own are named, and why, in scripts/lsan-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

# The flags are read when build-asan/ is first configured.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q 'fsanitize=address' build-asan/CMakeCache.txt; then
    echo "build-asan/ was configured without the sanitizers: remove it" >&2
    exit 2
fi
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CFLAGS="$sanitize" CXXFLAGS="$sanitize" LDFLAGS="-fsanitize=address,undefined" CVX_BUILD_DIR=build-asan \
    CVX_BUILD_TARGETS=cinovaxel CVX_BUILD_JOBS="${CVX_BUILD_JOBS:-4}" ./scripts/build.sh

home=$(mktemp -d)
log="$home/stderr.log"
exec 3< <(exec Xvfb -displayfd 1 -noreset -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 display <&3 || { echo "no X server started" >&2; exit 2; }

export DISPLAY=":$display" HOME="$home" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
# The web engine does not start its sandbox for root, as these machines run it.
export QTWEBENGINE_DISABLE_SANDBOX=1
# The web engine's own page teardown deletes an object with another size than it was made with,
# on some starts; the sanitizer's suppressions can't aim that check at one library.
export ASAN_OPTIONS=detect_leaks=1:new_delete_type_mismatch=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0"
build-asan/src/app/cinovaxel >/dev/null 2>"$log" &
program=$!
# The main window and the set-up assistant over it.
for _ in $(seq 1 240); do
    [ "$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l)" -ge 2 ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
windows=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l || true)
kill -TERM "$program" 2>/dev/null || true
status=0
wait "$program" || status=$?

failed=0
[ "$windows" -ge 2 ] || { echo "the program showed $windows windows, not its main window and the assistant" >&2; failed=1; }
[ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; failed=1; }
if grep -q 'WebEnginePage still not deleted' "$log"; then
    echo "a web page outlived the web engine's profile" >&2
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    grep -E 'ERROR: |runtime error|SUMMARY|WebEnginePage still' "$log" >&2 || true
    echo "the program's errors: $log" >&2
    exit 1
fi
rm -rf "$home"
echo "sanitize-start-quit.sh: started and quit clean"
