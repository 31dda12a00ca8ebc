#!/bin/bash
# Regenerates the manual's facts and generated pictures (docs/manual/facts.json
# and docs/manual/pictures/) from the native build's gyre-manual-pictures:
#   tools/manual/make_pictures.sh build/native
# Builds the program first; uses $DISPLAY, or starts an Xvfb of its own.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: tools/manual/make_pictures.sh BUILD_DIR   (the native build, build/native)" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
cd "$root"
cmake --build "$build" -j2 --target gyre-manual-pictures
if [ -z "${DISPLAY:-}" ]; then
    . tools/display.sh
fi
# The pictures directory holds nothing but what the program writes.
rm -rf docs/manual/pictures
# fontconfig keeps what it parsed for the life of the process: not our leak.
LSAN_OPTIONS=suppressions=$root/tests/linux/lsan.supp \
    "$build/bin/gyre-manual-pictures" docs/manual
du -sh docs/manual/pictures
