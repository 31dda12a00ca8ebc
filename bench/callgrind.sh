#!/usr/bin/env bash
# Instructions per stereo frame of renderReplace: program 4 switched to stereo,
# 512-frame blocks, in the optimised native build.
#   bench/callgrind.sh [blocks]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
blocks=${1:-400}
cd "$here"
cmake --preset bench >/dev/null
cmake --build build/bench --target render_driver -j"$(nproc)" >/dev/null
out=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" \
    build/bench/bin/render_driver "$blocks" >/dev/null 2>"$out/log"
# Inclusive cost of renderReplace: the whole block, per-block steps included.
total=$(callgrind_annotate --inclusive=yes "$out/cg.out" 2>/dev/null |
        grep -m1 'ModulatorEffect::renderReplace' | awk '{gsub(",", "", $1); print $1}')
frames=$((blocks * 512))
echo "renderReplace: $total instructions for $frames stereo frames"
awk -v t="$total" -v f="$frames" 'BEGIN { printf "%.2f instructions per stereo frame\n", t / f }'
rm -rf "$out"
