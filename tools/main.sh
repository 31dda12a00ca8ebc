#!/usr/bin/env bash
# The main command: sets up what is missing, builds the 64-bit plug-in and
# renders audio through it as a host would, on the built-in test signal and
# the plug-in's defaults. Extra arguments go to the renderer, for example
#   tools/main.sh --program 7 --set Depth=0.5
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/tools/setup.sh"
"$here/tools/build.sh" x86_64
export WINEPREFIX=$here/build/wineprefix
mkdir -p "$here/out"
out=$(cd "$here/out" && pwd)
bin=$here/build/x86_64/bin
# Wine sees the Unix file system as drive Z:.
"$here/tools/wine-run.sh" 64 "$bin/gyre-render.exe" --out "Z:$out/gyre-out.wav" "$@"
wineserver -k >/dev/null 2>&1 || true
echo "main: wrote $out/gyre-out.wav"
