#!/usr/bin/env bash
# Installs what building and testing need when it is missing, makes 32-bit
# programs run where the kernel refuses them, and prepares the Wine prefix.
#   tools/setup.sh              everything the test command needs
#   tools/setup.sh --main 64    only what the main command needs for one
#   tools/setup.sh --main 32    architecture's DLL, renderer and snapshot
# Safe to run again: present packages, a working 32-bit handler and a sound
# prefix are left alone.
#
# Exit status 0 when everything is ready; 3 when everything but 32-bit
# programs is (the caller decides whether that is fatal); 1 otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

arch=all
if [ "${1:-}" = --main ]; then
    arch=${2:?--main needs 32 or 64}
fi

# The main command's share: cross compiler, Wine and a display for the
# snapshot. The bitmaps are committed, so Pillow and ImageMagick wait for
# the tests.
packages=(cmake make wine xvfb xauth fonts-liberation)
case $arch in
    64) packages+=(g++-mingw-w64-x86-64 wine64) ;;
    32) packages+=(g++-mingw-w64-i686 wine32:i386) ;;
    all)
        packages+=(g++ googletest libbenchmark-dev valgrind
                   g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 wine32:i386
                   libxi6:i386 xdotool imagemagick python3-pil
                   clang libclang-rt-14-dev)
        ;;
    *) echo "setup: --main takes 32 or 64" >&2; exit 1 ;;
esac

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
    if [[ " ${missing[*]}" == *:i386* ]] &&
       ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# 32-bit programs must run before the prefix is made: a prefix made without
# them lacks its 32-bit system DLLs for good.
status=0
if [ "$arch" != 64 ]; then
    if ! "$here/tools/setup-32bit.sh"; then
        status=3
    fi
fi

export WINEPREFIX=$here/build/wineprefix
if [ $status -eq 0 ] && [ "$arch" != 64 ]; then
    "$here/tools/wine-prefix.sh" --need32 || status=3
else
    "$here/tools/wine-prefix.sh"
fi
exit $status
