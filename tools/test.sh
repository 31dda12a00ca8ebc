#!/usr/bin/env bash
# The test command: sets up what is missing, builds the three builds (and the
# fuzzing build of the core) and runs every test, the Windows ones under Wine
# on a virtual display, the fuzzer for a bounded time.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

"$here/tools/setup.sh" || exit 1
"$here/tools/build.sh" x86_64 i686 native fuzz || exit 1

export WINEPREFIX=$here/build/wineprefix
export WINEDEBUG=-all

# One display for the whole run: the GUI tests open real windows.
. "$here/tools/display.sh"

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
run ctest --test-dir build/fuzz --output-on-failure

exit $status
