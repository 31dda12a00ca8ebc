#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh 32|64 program.exe [args...]
# Uses the loader of the matching architecture directly, with the project's
# prefix, so that ctest and the scripts start programs the same way.
set -eu
bits=$1; shift
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [ "$bits" = 64 ]; then
    export WINELOADER=/usr/lib/wine/wine64
else
    export WINELOADER=/usr/lib/wine/wine
fi
exec "$WINELOADER" "$@"
