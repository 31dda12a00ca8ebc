#!/usr/bin/env bash
# Soak: the validator at level 3 over many seeds with scaled-up counts.
#   tests/validate/soak.sh BUILD_DIR [SEEDS] [SCALE]
# Needs a display (runs itself under xvfb-run when DISPLAY is unset) and the
# build tree's Wine prefix. Stops at the first failing seed.
set -eu
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")" "$@"
fi
build=${1:?build directory, e.g. build/x86_64}
seeds=${2:-5}
scale=${3:-5}
here=$(cd "$(dirname "$0")/../.." && pwd)
bits=64
case "$build" in *i686*) bits=32 ;; esac
cd "$build/bin"
for seed in $(seq 100 $((99 + seeds))); do
    "$here/tools/wine-run.sh" "$bits" gyre-validate.exe \
        --seed "$seed" --level 3 --scale "$scale" --dll Gyre.dll
done
