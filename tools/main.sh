#!/usr/bin/env bash
# The main command: sets up what is missing, builds the 64-bit plug-in and
# shows what a host sees of it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
"$here/tools/setup.sh"
"$here/tools/build.sh" x86_64
export WINEPREFIX=$here/build/wineprefix
cd build/x86_64/bin
"$here/tools/wine-run.sh" 64 host_tests.exe --gtest_brief=1
wineserver -k >/dev/null 2>&1 || true
