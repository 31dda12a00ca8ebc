#!/usr/bin/env bash
# Configures and builds the given presets (default: x86_64 i686 native).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(x86_64 i686 native)
for p in "${presets[@]}"; do
    echo "== build $p"
    cmake --preset "$p" >/dev/null
    cmake --build "build/$p" -j"$(nproc)"
done
