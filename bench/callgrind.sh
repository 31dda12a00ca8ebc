#!/usr/bin/env bash
# Instructions per stereo frame of renderReplace, the engine's and the old
# loop's (the yardstick): program 4 switched to stereo, 512-frame blocks, in
# the optimised native build.
#   bench/callgrind.sh [blocks]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
blocks=${1:-400}
cd "$here"
cmake --preset bench >/dev/null
cmake --build build/bench --target render_driver -j"$(nproc)" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=$((blocks * 512))
for which in engine yardstick; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$which.out" \
        build/bench/bin/render_driver "$blocks" "$which" >/dev/null 2>"$out/log"
    # Inclusive cost of renderReplace: the whole block, per-block steps included.
    case $which in
        engine) function='ModulatorEffect::renderReplace' ;;
        yardstick) function='YardstickEngine::renderReplace' ;;
    esac
    total=$(callgrind_annotate --inclusive=yes "$out/$which.out" 2>/dev/null |
            grep -m1 "$function" | awk '{gsub(",", "", $1); print $1}')
    awk -v w="$which" -v t="$total" -v f="$frames" \
        'BEGIN { printf "%-9s %d instructions for %d stereo frames: %.2f per frame\n", w, t, f, t / f }'
done
