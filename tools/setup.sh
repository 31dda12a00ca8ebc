#!/usr/bin/env bash
# Installs what building and testing need when it is missing, makes 32-bit
# programs run where the kernel refuses them, and prepares the Wine prefix.
#   tools/setup.sh              everything the test command needs
#   tools/setup.sh --main 64    only what the main command needs for one
#   tools/setup.sh --main 32    architecture's DLL, renderer and snapshot
#   tools/setup.sh --main 64 --compilers
#                               only the packages that building needs, so the
#                               main command can build while the rest installs
#   tools/setup.sh --compilers  the same for the test command's cross builds
# Safe to run again: present packages, a working 32-bit handler and a sound
# prefix are left alone.
#
# Exit status 0 when everything is ready; 3 when everything but 32-bit
# programs is (the caller decides whether that is fatal); 1 otherwise.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

arch=all
compilersOnly=no
if [ "${1:-}" = --main ]; then
    arch=${2:?--main needs 32 or 64}
    [ "${3:-}" = --compilers ] && compilersOnly=yes
elif [ "${1:-}" = --compilers ]; then
    compilersOnly=yes
fi

# The main command's share: one cross compiler, Wine and a display for the
# snapshot. The bitmaps are committed, so Pillow and ImageMagick wait for
# the tests.
case $arch in
    # zlib inflates the artwork of the larger scales, linked statically into the DLL.
    64) compilers=(g++-mingw-w64-x86-64 libz-mingw-w64-dev); runtime=(wine64) ;;
    32) compilers=(g++-mingw-w64-i686 libz-mingw-w64-dev); runtime=(wine32:i386 wine64) ;;
    all)
        compilers=(g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev clang
                   libclang-rt-14-dev googletest libbenchmark-dev)
        runtime=(wine64 wine32:i386 libxi6:i386 xdotool imagemagick python3-pil valgrind
                 # Gyre.lv2: headers, lilv, the LV2 tools and the peers it is timed against
                 lv2-dev lilv-utils liblilv-dev sordi calf-plugins swh-lv2
                 # real hosts for its editor, on JACK's dummy driver
                 jalv jackd2 qtractor
                 # Gyre.so and its X11 editor: xcb with XKB, cairo, fontconfig and
                 # FreeType; XTest, key names and X-Resource for its tests
                 libxcb1-dev libxkbcommon-x11-dev libcairo2-dev libfontconfig-dev
                 libfreetype-dev libxcb-xtest0-dev libxcb-keysyms1-dev libxcb-res0-dev pkg-config
                 zlib1g-dev
                 # the packages and their checks; the manual's builder
                 dpkg-dev lintian debootstrap python3 python3-markdown)
        ;;
    *) echo "setup: --main takes 32 or 64" >&2; exit 1 ;;
esac
packages=(cmake make "${compilers[@]}")
[ $compilersOnly = yes ] || packages+=(wine xvfb xauth fonts-liberation "${runtime[@]}")

missing=()
for p in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    if [[ " ${missing[*]}" == *:i386* ]] &&
       ! grep -qx i386 <<<"$(dpkg --print-foreign-architectures)"; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ $compilersOnly = yes ] && exit 0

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
