#!/usr/bin/env bash
# The main command: sets up what is missing, builds the 64-bit plug-in,
# renders audio through it as a host would (the built-in test signal, the
# plug-in's defaults) and saves a picture of its editor opened on the same
# program. Extra arguments go to the renderer, for example
#   tools/main.sh --program 7 --set Depth=0.5
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/tools/setup.sh"
"$here/tools/build.sh" x86_64
export WINEPREFIX=$here/build/wineprefix
export WINEDEBUG=-all
. "$here/tools/display.sh"
mkdir -p "$here/out"
out=$(cd "$here/out" && pwd)
bin=$here/build/x86_64/bin

program=0
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    if [ "${args[i]}" = --program ] && [ $((i + 1)) -lt ${#args[@]} ]; then
        program=${args[i + 1]}
    fi
done

# Wine sees the Unix file system as drive Z:.
"$here/tools/wine-run.sh" 64 "$bin/gyre-render.exe" --out "Z:$out/gyre-out.wav" "$@"
"$here/tools/wine-run.sh" 64 "$bin/gyre-snapshot.exe" --program "$program" \
    --out "Z:$out/gyre-editor.png"
echo "main: wrote $out/gyre-out.wav and $out/gyre-editor.png"
