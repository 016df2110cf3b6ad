#!/usr/bin/env bash
# Time from starting the program on the 50,000-film benchmark base to its titled main window on
# screen, and to the first frame in which that window is painted, under Xvfb and openbox; each run
# a fresh start, then the medians. A window mapped before the program paints it is black under Xvfb.
# Usage: bench/startup.sh [build folder] [runs, 5 by default]
source "$(dirname "$0")/appsession.sh"
runs="${2:-5}"

# Watches the display from before the program starts: writes the time (seconds since the epoch) at
# which the program's titled window appeared, then the time at which its contents were first not
# black. The window is read where no other window of the program lies over it, its left edge
# (the side panel and the toolbar's corner): Xvfb has no compositor, and a read of a covered part
# gives what covers it, the splash. Reads are a few pixels wide, so the polling takes little of the
# processor from the program being timed.
paint_watch()
{
    rm -f "$SESSION/painted" "$SESSION/paint-listening"
    "$PYTHON" - "$SESSION/paint-listening" >"$SESSION/painted" <<'PY' &
import ctypes, re, select, sys, time
from ctypes import byref, c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p, POINTER
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = c_void_p
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XDefaultRootWindow.restype = c_ulong
x11.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x11.XFetchName.argtypes = [c_void_p, c_ulong, POINTER(c_char_p)]
x11.XFree.argtypes = [c_void_p]
x11.XPending.argtypes = [c_void_p]
x11.XNextEvent.argtypes = [c_void_p, c_void_p]
x11.XSync.argtypes = [c_void_p, c_int]
x11.XConnectionNumber.argtypes = [c_void_p]
x11.XGetGeometry.argtypes = [c_void_p, c_ulong, POINTER(c_ulong), POINTER(c_int), POINTER(c_int),
                             POINTER(c_uint), POINTER(c_uint), POINTER(c_uint), POINTER(c_uint)]
x11.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
x11.XGetImage.restype = c_void_p
x11.XDestroyImage = None


class XImage(ctypes.Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", c_void_p), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]


# A window may go, or not be viewable yet, as it is read: that is no failure.
ignore = ctypes.CFUNCTYPE(c_int, c_void_p, c_void_p)(lambda display, event: 0)
x11.XSetErrorHandler(ignore)
display = x11.XOpenDisplay(None)
titled = re.compile(rb"^Cinovaxel [0-9]", re.I)
CREATE_NOTIFY, PROPERTY_NOTIFY = 16, 28
SUBSTRUCTURE_NOTIFY, PROPERTY_CHANGE = 1 << 19, 1 << 22
Z_PIXMAP, ALL_PLANES = 2, 0xFFFFFFFF
STRIP = 8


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
    """Whether the window's left strip holds anything but black."""
    root, x, y = c_ulong(), c_int(), c_int()
    width, height, border, depth = c_uint(), c_uint(), c_uint(), c_uint()
    if not x11.XGetGeometry(display, window, byref(root), byref(x), byref(y), byref(width), byref(height),
                            byref(border), byref(depth)):
        return False
    image = x11.XGetImage(display, window, 0, 0, min(STRIP, width.value), height.value, ALL_PLANES, Z_PIXMAP)
    if not image:
        return False
    info = XImage.from_address(image)
    data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
    # The padding byte of each 32-bit pixel is 0 too: only colour counts.
    lit = data.count(0) != len(data)
    x11.XFree(info.data)
    x11.XFree(image)
    return lit


root = x11.XDefaultRootWindow(display)
x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
x11.XSync(display, 0)
open(sys.argv[1], "w").close()
event = (c_long * 24)()
deadline = time.time() + 120
window = None
while window is None and time.time() < deadline:
    while x11.XPending(display) and window is None:
        x11.XNextEvent(display, event)
        kind = c_int.from_buffer(event, 0).value
        if kind == CREATE_NOTIFY:
            candidate = c_ulong.from_buffer(event, 40).value
        elif kind == PROPERTY_NOTIFY:
            candidate = c_ulong.from_buffer(event, 32).value
        else:
            continue
        if watch(candidate):
            window = candidate
            print(f"{time.time():.6f}", flush=True)
    if window is None:
        select.select([x11.XConnectionNumber(display)], [], [], 0.1)
while window is not None and time.time() < deadline:
    if painted(window):
        print(f"{time.time():.6f}", flush=True)
        sys.exit(0)
    while x11.XPending(display):
        x11.XNextEvent(display, event)
    time.sleep(0.002)
sys.exit(1)
PY
    PAINT_PID=$!
    for _ in $(seq 1000); do
        [ -e "$SESSION/paint-listening" ] && break
        kill -0 "$PAINT_PID" 2>/dev/null || break
        sleep 0.01
    done
}

median()
{
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

titles=()
paints=()
for run in $(seq "$runs"); do
    paint_watch
    start=$(now)
    app_start
    app_wait_title
    if ! wait "$PAINT_PID" || [ "$(wc -l <"$SESSION/painted")" -lt 2 ]; then
        echo "the main window was never seen painted; the program's log:" >&2
        cat "$SESSION/app.log" >&2
        exit 1
    fi
    # The main process's own processor time by then: less swayed by a busy machine.
    cpu=$(awk '{ printf "%.2f", ($14 + $15) / 100 }' "/proc/$APP_PID/stat")
    titles+=("$(echo "$TITLE_TIME - $start" | bc)")
    paints+=("$(echo "$(sed -n 2p "$SESSION/painted") - $start" | bc)")
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    echo "run $run: titled ${titles[-1]} s, painted ${paints[-1]} s (processor ${cpu} s)"
done
echo "start-up to the titled window: median $(median "${titles[@]}") s;" \
    "to the painted window: median $(median "${paints[@]}") s; of $runs runs," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
