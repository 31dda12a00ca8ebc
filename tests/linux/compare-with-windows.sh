#!/usr/bin/env bash
# Compares the Linux editor's picture with the Windows editor's from the same
# tree, in every program and with the credits and an edit box open, at each
# size asked for (100, 150 and 200 % unless told): outside the text areas
# every pixel must be the same, inside each at most the tolerance below may
# differ.
#   compare-with-windows.sh NATIVE_BUILD WINDOWS_BUILD [OUTDIR [SIZES]]
# Needs a display (DISPLAY) and the Windows build's Wine prefix (WINEPREFIX).
# Exits 77 when the Windows build has no snapshot program to compare with.
set -uo pipefail
native=$1
windows=$2
out=${3:-$native/pictures}
sizes=${4:-100 150 200}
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

# The text areas in the editor's unscaled pixels: the five text fields (the
# edit box covers the same pixels) and the credits' caption, right column
# and bottom row included.
textAreas=(14,141,52,152 64,141,102,152 123,141,150,152
           216,31,250,42 256,31,290,42 0,160,308,175)

# A coordinate at a scale, by the editor's rule: floor((v * p + 50) / 100).
# An area's last column and row are the device pixels before those of the
# next logical pixel.
device() { echo $(( ($1 * $2 + 50) / 100 )); }
last() { echo $(( (($1 + 1) * $2 + 50) / 100 - 1 )); }

status=0
shoot() {
    local percent=$1 name=$2
    shift 2
    local text=() area l t r b
    for area in "${textAreas[@]}"; do
        IFS=, read -r l t r b <<<"$area"
        text+=(--text "$(device "$l" "$percent"),$(device "$t" "$percent"),$(last "$r" "$percent"),$(last "$b" "$percent")")
    done
    WINEDEBUG=-all wine "$winSnap" --dll "$windows/bin/Gyre.dll" --out "Z:$out/$name-windows.png" \
        --scale "$percent" "$@" >/dev/null 2>&1
    "$native/bin/gyre-snapshot" --so "$native/linux/Gyre.so" --out "$out/$name-linux.png" \
        --scale "$percent" "$@" >/dev/null
    echo "== $name"
    "$native/bin/gyre-compare-pictures" "$out/$name-windows.png" "$out/$name-linux.png" \
        "${text[@]}" --text-tolerance $tolerance --diff "$out/$name-diff.png" || status=1
}

for percent in $sizes; do
    suffix=
    [ "$percent" = 100 ] || suffix=-$percent
    for program in 0 1 2 3 4 5 6 7 8; do
        shoot "$percent" "program$program$suffix" --program "$program"
    done
    shoot "$percent" "credits$suffix" --click 230,15
    shoot "$percent" "editing$suffix" --click 33,146
done
exit $status
