#!/usr/bin/env bash
# Makes the project's Wine prefix (build/wineprefix, or $WINEPREFIX), made by
# the 64-bit Wine so that it serves both builds.
#   tools/wine-prefix.sh [--need32]
# With --need32 it also proves that 32-bit programs start in it. A prefix
# made while 32-bit programs could not run has no 32-bit system DLLs, and
# every 32-bit program then fails to load kernel32.dll; Wine's own update
# does not fill them in, so such a prefix is made again.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=-all

make() {
    echo "setup: preparing the Wine prefix in $WINEPREFIX"
    # A prefix the 32-bit Wine made would run no 64-bit program ever.
    if [ ! -x /usr/lib/wine/wine64 ]; then
        echo "setup: the 64-bit Wine (package wine64) is missing" >&2
        exit 1
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    WINELOADER=/usr/lib/wine/wine64 /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "setup: Wine could not make its prefix in $WINEPREFIX" >&2
        exit 1
    fi
}

[ -f "$WINEPREFIX/system.reg" ] || make
[ "${1:-}" = --need32 ] || exit 0

"$here/tools/can-run-32bit.sh" && exit 0
if [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "setup: the Wine prefix has no 32-bit system DLLs (it was made while 32-bit programs could not run); making it again"
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    make
    "$here/tools/can-run-32bit.sh" --verbose && exit 0
fi
echo "setup: 32-bit Windows programs do not start in $WINEPREFIX" >&2
"$here/tools/can-run-32bit.sh" --verbose || true
exit 1
