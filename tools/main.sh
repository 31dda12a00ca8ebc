#!/usr/bin/env bash
# The main command: sets up what is missing, builds one architecture's
# plug-in with the renderer and the snapshot program (no test programs),
# renders audio through the DLL as a host would (the built-in test signal,
# the plug-in's defaults) and saves a picture of its editor opened on the
# same program.
#   tools/main.sh [--arch 32|64] [renderer options]
# --arch 32 renders through the 32-bit DLL (default 64). Other arguments go
# to the renderer, for example
#   tools/main.sh --program 7 --set Depth=0.5
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bits=64
program=0
args=()
while [ $# -gt 0 ]; do
    case $1 in
        --arch)
            bits=${2:-}
            [ "$bits" = 32 ] || [ "$bits" = 64 ] || {
                echo "main: --arch takes 32 or 64" >&2
                exit 1
            }
            shift 2
            continue
            ;;
        --program) [ $# -ge 2 ] && program=$2 ;;
    esac
    args+=("$1")
    shift
done
preset=x86_64
[ "$bits" = 32 ] && preset=i686

# On a fresh machine the build and the installation of Wine take about as
# long as each other: once the compiler is in, they run side by side.
"$here/tools/setup.sh" --main "$bits" --compilers
mkdir -p "$here/build"
buildLog=$here/build/main-build.log
"$here/tools/build.sh" --product "$preset" >"$buildLog" 2>&1 &
buildPid=$!
setupStatus=0
"$here/tools/setup.sh" --main "$bits" || setupStatus=$?
buildStatus=0
wait $buildPid || buildStatus=$?
if [ $buildStatus -ne 0 ]; then
    cat "$buildLog" >&2
    echo "main: the build failed" >&2
    exit 1
fi
if [ $setupStatus -ne 0 ]; then
    [ $setupStatus -eq 3 ] &&
        echo "main: 32-bit programs cannot run on this machine; try --arch 64" >&2
    exit 1
fi
echo "main: built $preset (log in $buildLog)"
export WINEPREFIX=$here/build/wineprefix
export WINEDEBUG=-all
. "$here/tools/display.sh"
mkdir -p "$here/out"
out=$(cd "$here/out" && pwd)
bin=$here/build/$preset/bin

# Wine sees the Unix file system as drive Z:.
"$here/tools/wine-run.sh" "$bits" "$bin/gyre-render.exe" --out "Z:$out/gyre-out.wav" "${args[@]}"
"$here/tools/wine-run.sh" "$bits" "$bin/gyre-snapshot.exe" --program "$program" \
    --out "Z:$out/gyre-editor.png"
echo "main: wrote $out/gyre-out.wav and $out/gyre-editor.png ($bits-bit Gyre.dll)"
