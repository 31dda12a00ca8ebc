#!/usr/bin/env bash
# Compares the Linux editor's picture with the Windows editor's from the same
# tree, in every program and with the credits and an edit box open:
# outside the text areas every pixel must be the same, inside each at most
# the tolerance below may differ.
#   compare-with-windows.sh NATIVE_BUILD WINDOWS_BUILD [OUTDIR]
# Needs a display (DISPLAY) and the Windows build's Wine prefix (WINEPREFIX).
# Exits 77 when the Windows build has no snapshot program to compare with.
set -uo pipefail
native=$1
windows=$2
out=${3:-$native/pictures}
# Both sides rasterise the same hinted outlines of the same face without grey
# pixels and have agreed on every pixel so far; the allowance (per cent of a
# text area's pixels) is for a FreeType or font update reaching one side first.
tolerance=2

winSnap=$windows/bin/gyre-snapshot.exe
if [ ! -f "$winSnap" ] || [ ! -f "$windows/bin/Gyre.dll" ]; then
    echo "no Windows build at $windows: nothing to compare with"
    exit 77
fi
mkdir -p "$out"

# The text areas: the five text fields (the edit box covers the same
# pixels) and the credits' caption, right column and bottom row included.
text=(--text 14,141,52,152 --text 64,141,102,152 --text 123,141,150,152
      --text 216,31,250,42 --text 256,31,290,42 --text 0,160,308,175)

status=0
shoot() {
    local name=$1
    shift
    WINEDEBUG=-all wine "$winSnap" --dll "$windows/bin/Gyre.dll" --out "Z:$out/$name-windows.png" \
        "$@" >/dev/null 2>&1
    "$native/bin/gyre-snapshot" --so "$native/linux/Gyre.so" --out "$out/$name-linux.png" \
        "$@" >/dev/null
    echo "== $name"
    "$native/bin/gyre-compare-pictures" "$out/$name-windows.png" "$out/$name-linux.png" \
        "${text[@]}" --text-tolerance $tolerance --diff "$out/$name-diff.png" || status=1
}

for program in 0 1 2 3 4 5 6 7 8; do
    shoot "program$program" --program "$program"
done
shoot credits --click 230,15
shoot editing --click 33,146
exit $status
