#!/usr/bin/env bash
# Installs what building and testing need when it is missing, and prepares the
# Wine prefix. Safe to run again: present packages and an existing prefix are
# left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake make g++ googletest libbenchmark-dev valgrind
          g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386
          xvfb xauth xdotool fonts-liberation imagemagick python3-pil
          clang libclang-rt-14-dev
          # Gyre.lv2: headers, lilv, the LV2 tools and the peers it is timed against
          lv2-dev lilv-utils liblilv-dev sordi calf-plugins swh-lv2)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# One prefix, made by the 64-bit Wine, serves both builds.
export WINEPREFIX=$here/build/wineprefix
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: preparing the Wine prefix in $WINEPREFIX"
    mkdir -p "$here/build"
    WINEDEBUG=-all WINELOADER=/usr/lib/wine/wine64 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
fi
