# Shared by memory.sh and startup.sh: the program started on a copy of the 50,000-film benchmark
# base, in a temporary home, under its own Xvfb display with openbox. Sourced, not run.
set -euo pipefail

BUILD="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../build}" && pwd)"
PROGRAM="$BUILD/src/app/cinovaxel"
BASE="$BUILD/bench-cache/films_50000.data"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build the cinovaxel target" >&2; exit 1; }
# Any list benchmark makes the base on its first run.
[ -f "$BASE" ] || "$BUILD/bench/bench_list" --benchmark_filter=none >/dev/null
[ -f "$BASE" ] || { echo "no $BASE" >&2; exit 1; }

SESSION="$(mktemp -d)"
export HOME="$SESSION/home" XDG_CONFIG_HOME="$SESSION/config" XDG_DATA_HOME="$SESSION/data"
export XDG_CACHE_HOME="$SESSION/cache" XDG_RUNTIME_DIR="$SESSION/run"
PREFS="$XDG_CONFIG_HOME/Cinovaxel_prefs"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$PREFS/Cinovaxel_databases"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$BASE" "$PREFS/Cinovaxel_databases/films.data"
cat >"$PREFS/Cinovaxel_Preferences.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<cinovaxel>
  <version>1.0.0</version>
  <profil_defaut>Films</profil_defaut>
  <verifier_version>NON</verifier_version>
  <verifier_version_scripts>NON</verifier_version_scripts>
  <migration_interne_ok>OUI</migration_interne_ok>
  <sauvegarde_auto>NON</sauvegarde_auto>
  <derniere_sauvegarde>$(date '+%Y-%m-%d %H:%M:%S')</derniere_sauvegarde>
  <url_serveur_mise_a_jour>http://127.0.0.1:1</url_serveur_mise_a_jour>
  <profil>
    <nom>Films</nom>
    <database>
      <type>RealSQL</type>
      <filename>films.data</filename>
      <emplacement>Interne</emplacement>
    </database>
  </profil>
</cinovaxel>
XML

# A free display number of our own.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
    DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=":$DISPLAY_NUMBER"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >"$SESSION/xvfb.log" 2>&1 &
XVFB_PID=$!
APP_PID=
WM_PID=
session_stop()
{
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$SESSION"
}
trap session_stop EXIT
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$SESSION/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# Seconds since the epoch, with nanoseconds.
now() { date +%s.%N; }

# Starts the program; its output goes to the session's log.
app_start()
{
    "$PROGRAM" >"$SESSION/app.log" 2>&1 &
    APP_PID=$!
}

# Waits for a window whose title begins with the program's name.
app_wait_title()
{
    local deadline=$(($(date +%s) + 120))
    while kill -0 "$APP_PID" 2>/dev/null && [ "$(date +%s)" -lt "$deadline" ]; do
        xwininfo -root -tree 2>/dev/null | grep -qi '"Cinovaxel [0-9][^"]*"' && return 0
        sleep 0.01
    done
    echo "no titled window came; the program's log:" >&2
    cat "$SESSION/app.log" >&2
    exit 1
}

# Waits until the main process has used no processor time for a whole second.
app_wait_idle()
{
    local last= same=0 ticks deadline=$(($(date +%s) + 120))
    while [ "$same" -lt 10 ]; do
        [ "$(date +%s)" -lt "$deadline" ] || { echo "the program never went idle" >&2; exit 1; }
        ticks=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
        if [ "$ticks" = "$last" ]; then same=$((same + 1)); else same=0; fi
        last=$ticks
        sleep 0.1
    done
}

# Presses and releases a key (an X keysym name) in the focused window, through XTEST.
press_key()
{
    python3 - "$1" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
display = ctypes.c_void_p(x11.XOpenDisplay(None))
code = x11.XKeysymToKeycode(display, ctypes.c_ulong(x11.XStringToKeysym(sys.argv[1].encode())))
xtst.XTestFakeKeyEvent(display, code, 1, 0)
xtst.XTestFakeKeyEvent(display, code, 0, 0)
x11.XFlush(display)
x11.XCloseDisplay(display)
PY
}
