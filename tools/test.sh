#!/usr/bin/env bash
# The test command: sets up what is missing, builds the three builds and runs
# every test, the Windows ones under Wine on a virtual display.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

"$here/tools/setup.sh" || exit 1
"$here/tools/build.sh" x86_64 i686 native || exit 1

export WINEPREFIX=$here/build/wineprefix
export WINEDEBUG=-all

# One display for the whole run: the GUI tests open real windows.
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfb" >/dev/null 2>&1 || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    xdpyinfo -display "$display" >/dev/null 2>&1 && break
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done

status=0
run() {
    echo "== $*"
    "$@" || status=1
}

run ctest --test-dir build/native --output-on-failure
run ctest --test-dir build/x86_64 --output-on-failure
if "$here/tools/can-run-32bit.sh"; then
    run ctest --test-dir build/i686 --output-on-failure
else
    echo "== i686: this machine cannot execute 32-bit code; running the checks that need no Wine"
    run ctest --test-dir build/i686 --output-on-failure -L static
fi
if [ -x "$here/tools/fuzz.sh" ]; then
    run "$here/tools/fuzz.sh"
fi

exit $status
