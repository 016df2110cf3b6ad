# Shared by memory.sh and startup.sh: the program started on a copy of the 50,000-film benchmark
# base, in a temporary home, under its own Xvfb display with openbox. Sourced, not run.
set -euo pipefail

BUILD="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/../build}" && pwd)"
PROGRAM="$BUILD/src/app/cinovaxel"
BASE="$BUILD/bench-cache/films_50000.data"
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build the cinovaxel target" >&2; exit 1; }
# A benchmark of the collection makes the base as it is about to run the first time: a filter that
# matches none runs nothing and makes nothing.
[ -f "$BASE" ] || "$BUILD/bench/bench_database" --benchmark_filter='^BM_DBCount$' --benchmark_min_time=0.01 >/dev/null
[ -f "$BASE" ] || { echo "no $BASE" >&2; exit 1; }

SESSION="$(mktemp -d)"
XVFB_PID=
APP_PID=
LISTENER_PID=
WM_PID=
# Ends what the session started and removes its folder (and the base's copy in it), then exits
# with the script's own status. Under set -e, a kill of a process that has already ended (the
# listener, once it has seen the window) would stop the handler half-way and end the script with 1.
session_stop()
{
    local status=$?
    set +e
    local pid
    for pid in "$APP_PID" "$LISTENER_PID" "$WM_PID" "$XVFB_PID"; do
        [ -n "$pid" ] && end_process "$pid"
    done
    rm -rf "$SESSION"
    exit "$status"
}
# Ends a child of this shell and reaps it. A child killed between its fork and its exec loses the
# signal to the trap it inherited (the shell runs the trap later, and the exec drops it): the
# signal is sent again until the child has gone, then SIGKILL.
end_process()
{
    local pid=$1 state
    for _ in $(seq 50); do
        state=$(sed 's/.*) //; s/ .*//' "/proc/$pid/stat" 2>/dev/null)
        [ -z "$state" ] || [ "$state" = Z ] && break
        kill "$pid" 2>/dev/null
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap session_stop EXIT
# Interrupted, the script still ends through the handler.
trap 'exit 130' INT
trap 'exit 143' TERM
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

# The server chooses a free display and writes its number through the pipe once it takes
# connections: a number looked for here first could be taken meanwhile by another session, which
# saw it free as well. Without -noreset it would start over as its first client leaves.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
mkfifo "$SESSION/display"
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$SESSION/display" >"$SESSION/xvfb.log" 2>&1 &
XVFB_PID=$!
DISPLAY_NUMBER=
read -r -t 60 DISPLAY_NUMBER <"$SESSION/display" || true
[ -n "$DISPLAY_NUMBER" ] || { echo "Xvfb gave no display:" >&2; cat "$SESSION/xvfb.log" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NUMBER"
openbox >"$SESSION/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# Seconds since the epoch, with nanoseconds.
now() { date +%s.%N; }

# The system's Python: a version manager's shim on the PATH takes half a second to start one.
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3

# Starts the program; its output goes to the session's log. A listener on the display starts
# first, so that it sees the program's first window come: it writes the time (seconds since the
# epoch) at which the display had a window whose title begins with the program's name and a
# version. It listens for new windows and their names instead of polling: a poll with xwininfo
# took 60-90 ms on a busy display, so it saw the title up to that much late, and a tight poll
# would take processor time from the program being timed.
# With "painted", it then writes on a second line when that window was first not black: an
# unpainted window is black under Xvfb. It reads the window's left edge (the side panel and the
# toolbar's corner), where no other window of the program lies over it: without a compositor a
# covered part reads as what covers it, the splash. A few pixels wide, the reads take little of the
# processor from the program.
app_start()
{
    rm -f "$SESSION/title" "$SESSION/listening"
    "$PYTHON" - "$SESSION/listening" "${1:-}" >"$SESSION/title" <<'PY' &
import ctypes, re, select, sys, time
from ctypes import byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p, POINTER
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XDefaultRootWindow.restype = c_ulong
x11.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x11.XFetchName.argtypes = [c_void_p, c_ulong, POINTER(c_char_p)]
x11.XQueryTree.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_ulong), POINTER(POINTER(c_ulong)), POINTER(c_uint)]
x11.XFree.argtypes = [c_void_p]
x11.XPending.argtypes = [c_void_p]
x11.XNextEvent.argtypes = [c_void_p, c_void_p]
x11.XSync.argtypes = [c_void_p, c_int]
x11.XConnectionNumber.argtypes = [c_void_p]
x11.XGetGeometry.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_int), POINTER(c_int),
                             POINTER(c_uint), POINTER(c_uint), POINTER(c_uint), POINTER(c_uint)]
x11.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
x11.XGetImage.restype = c_void_p


class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", c_void_p), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]


# A window may go before its name is read: that is no failure.
ignore = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda display, event: 0)
x11.XSetErrorHandler(ignore)
display = x11.XOpenDisplay(None)
titled = re.compile(rb"^Cinovaxel [0-9]", re.I)
CREATE_NOTIFY, PROPERTY_NOTIFY = 16, 28
SUBSTRUCTURE_NOTIFY, PROPERTY_CHANGE = 1 << 19, 1 << 22

def watch(window):
    """Follows the window's name from now on; true when it is already the one looked for."""
    x11.XSelectInput(display, window, PROPERTY_CHANGE)
    name = c_char_p()
    if not x11.XFetchName(display, window, byref(name)) or name.value is None:
        return False
    hit = bool(titled.match(name.value))
    x11.XFree(name)
    return hit

def painted(window):
    """Whether the window's left edge holds anything but black."""
    root, x, y = c_ulong(), c_int(), c_int()
    width, height, border, depth = c_uint(), c_uint(), c_uint(), c_uint()
    if not x11.XGetGeometry(display, window, byref(root), byref(x), byref(y), byref(width), byref(height),
                            byref(border), byref(depth)):
        return False
    image = x11.XGetImage(display, window, 0, 0, min(8, width.value), height.value, 0xFFFFFFFF, 2)
    if not image:
        return False
    info = XImage.from_address(image)
    data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
    x11.XFree(info.data)
    x11.XFree(image)
    # The padding byte of each 32-bit pixel is 0 too: only colour counts.
    return data.count(0) != len(data)


def seen(window):
    print(f"{time.time():.6f}", flush=True)
    while sys.argv[2] == "painted" and time.time() < deadline:
        if painted(window):
            print(f"{time.time():.6f}", flush=True)
            break
        while x11.XPending(display):
            x11.XNextEvent(display, event)
        time.sleep(0.002)
    sys.exit(0)

event = (c_long * 24)()
deadline = time.time() + 120
root = x11.XDefaultRootWindow(display)
x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
# The windows already there (the window manager's) are followed too.
parent, children, count = c_ulong(), POINTER(c_ulong)(), c_uint()
if x11.XQueryTree(display, root, byref(c_ulong()), byref(parent), byref(children), byref(count)):
    existing = [children[i] for i in range(count.value)]
    if count.value:
        x11.XFree(children)
    for window in [window for window in existing if watch(window)]:
        seen(window)
x11.XSync(display, 0)
open(sys.argv[1], "w").close()
while time.time() < deadline:
    while x11.XPending(display):
        x11.XNextEvent(display, event)
        kind = c_int.from_buffer(event, 0).value
        if kind == CREATE_NOTIFY and watch(c_ulong.from_buffer(event, 40).value):
            seen(c_ulong.from_buffer(event, 40).value)
        if kind == PROPERTY_NOTIFY and watch(c_ulong.from_buffer(event, 32).value):
            seen(c_ulong.from_buffer(event, 32).value)
    select.select([x11.XConnectionNumber(display)], [], [], 0.1)
sys.exit(1)
PY
    LISTENER_PID=$!
    for _ in $(seq 1000); do
        [ -e "$SESSION/listening" ] && break
        kill -0 "$LISTENER_PID" 2>/dev/null || break
        sleep 0.01
    done
    "$PROGRAM" >"$SESSION/app.log" 2>&1 &
    APP_PID=$!
}

# Waits for the program's titled window; sets TITLE_TIME to when the display had it, and, when the
# program was started with "painted", PAINT_TIME to when that window was first painted.
app_wait_title()
{
    while kill -0 "$APP_PID" 2>/dev/null && kill -0 "$LISTENER_PID" 2>/dev/null; do
        sleep 0.01
    done
    if wait "$LISTENER_PID" && [ -s "$SESSION/title" ]; then
        TITLE_TIME=$(sed -n 1p "$SESSION/title")
        PAINT_TIME=$(sed -n 2p "$SESSION/title")
        return 0
    fi
    kill "$LISTENER_PID" 2>/dev/null || true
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
