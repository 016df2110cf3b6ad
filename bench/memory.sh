#!/usr/bin/env bash
# Resident memory of the program's main process on the 50,000-film benchmark base, under Xvfb and
# openbox, with the list filled and a film's detail shown, read as ps gives it once the process has
# gone idle. Usage: bench/memory.sh [build folder]
# With QT_XCB_GL_INTEGRATION=xcb_glx in the environment the detail view draws through OpenGL again.
source "$(dirname "$0")/appsession.sh"

app_start
app_wait_title
app_wait_idle
# A film of the list selected from the keyboard: its page is written, then shown.
press_key Down
for _ in $(seq 300); do [ -s "$PREFS/temp/temp.html" ] && break; sleep 0.1; done
[ -f "$PREFS/temp/temp.html" ] || { echo "no film detail was shown" >&2; exit 1; }
app_wait_idle

rss=$(ps -o rss= -p "$APP_PID")
echo "resident memory: $((rss / 1024)) MB ($rss kB), load average $(cut -d' ' -f1-3 /proc/loadavg)"
grep -E '^(Rss|Pss_Anon|Pss_File|Pss_Shmem)' "/proc/$APP_PID/smaps_rollup" | sed 's/^/  /'
# The largest holders: each mapped file's resident share, and the anonymous memory.
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = ($6 == "" ? "[anonymous]" : $6) }
     /^Rss:/ { rss[name] += $2 }
     END { for (n in rss) if (rss[n] >= 2048) printf "  %7d kB  %s\n", rss[n], n }' "/proc/$APP_PID/smaps" |
    sort -rn | head -n "${CVX_MEMORY_TOP:-15}"
exit 0
