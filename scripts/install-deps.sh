#!/usr/bin/env bash
# Installs, from Debian and non-interactively, only the packages this project needs that are missing.
set -euo pipefail

packages=(
    build-essential pkg-config cmake ninja-build ccache
    # The compiler the build uses (scripts/build.sh); g++ builds it too.
    clang
    # The formatting check of the sources.
    clang-format
    # A linker many times faster than the system one on the large test executables.
    lld
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-mysql
    qt6-webengine-dev qt6-5compat-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libgl-dev
    # An answered box gives the keyboard to the window under it through the X display's own request.
    libxcb1-dev
    libpugixml-dev libsodium-dev
    # The network requests unpack gzip and deflate answers themselves.
    zlib1g-dev
    # The posters in PNG are decoded on libpng.
    libpng-dev
    # The film list and the wait on a held file use SQLite's own interface on the driver's handle.
    libsqlite3-dev
    # The MySQL driver's waits for the server are given the run's turn through the client library.
    libmariadb-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    mariadb-server mariadb-client
    php-cli php-sqlite3 php-mysql php-mbstring
    # The tests' PNG and BMP files of every kind are made by ImageMagick.
    imagemagick
    sqlite3 poppler-utils libxml2-utils unrtf jq curl xvfb xauth tinyproxy openssl
    # Some tests drive a flood or read CSV with a short Python script.
    python3
    # Kills a test's child process right before a chosen system call.
    strace
    fonts-dejavu-core fonts-liberation2
    # Spell checking of the long text fields, with the dictionaries of the interface languages.
    libhunspell-dev hunspell-en-us hunspell-fr
    # A real window manager for the tests of window placement under Xvfb, and xprop and xwininfo,
    # which read what it made of a window.
    openbox x11-utils
    # Other window managers, for the tests of where the keyboard goes after a window of ours.
    fluxbox icewm
    # Types keys and clicks as a user does, through the X server, for the tests of where keys go.
    xdotool
    # Asks a window manager to close a window (_NET_CLOSE_WINDOW), as its close box does.
    wmctrl
    # The generated web site's libraries, and the browser that shows its pages in tests.
    libjs-bootstrap fonts-glyphicons-halflings chromium
)

# A script that needs more names it: scripts/fuzz.sh asks for clang.
packages+=("$@")

# npm fetches a web package at configure time; a machine may already have Node.js from elsewhere,
# whose npm Debian's own npm package would conflict with.
if ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

# One query for all: a dpkg-query per package took seconds in all on a busy machine.
declare -A installed=()
while read -r name state; do
    [ "$state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
# The MariaDB package must not start a system-wide server: tests run their own.
if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee /usr/sbin/policy-rc.d >/dev/null
    "${sudo_cmd[@]}" chmod +x /usr/sbin/policy-rc.d
    trap '"${sudo_cmd[@]}" rm -f /usr/sbin/policy-rc.d' EXIT
fi
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
