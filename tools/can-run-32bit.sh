#!/usr/bin/env bash
# Answers whether 32-bit Windows programs start here, by starting one: a tiny
# console program that prints a line, in the project's Wine prefix. That
# proves the kernel (or its emulator), 32-bit Wine and the prefix's 32-bit
# system DLLs at once, where the Wine loader's version text proves none.
#   tools/can-run-32bit.sh [--verbose]
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
probe=$here/build/probe32/probe32.exe
source=$here/tools/probe32/probe32.c
if [ ! -f "$probe" ] || [ "$source" -nt "$probe" ]; then
    mkdir -p "$(dirname "$probe")"
    i686-w64-mingw32-gcc -O1 -s -o "$probe" "$source" 2>/dev/null || {
        [ "${1:-}" = --verbose ] && echo "can-run-32bit: the 32-bit cross compiler is missing" >&2
        exit 1
    }
fi
output=$(timeout 120 "$here/tools/wine-run.sh" 32 "$probe" 2>&1)
if printf '%s\n' "$output" | grep -q '^probe32: a 32-bit Windows program ran'; then
    exit 0
fi
[ "${1:-}" = --verbose ] && printf '%s\n' "$output" | tail -3 >&2
exit 1
