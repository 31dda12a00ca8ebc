#!/usr/bin/env bash
# Configures and builds the given presets (default: x86_64 i686 native).
#   tools/build.sh [--product] PRESET...
# Presets: x86_64, i686 (the DLLs), native (ASan/UBSan), tsan (ThreadSanitizer),
# fuzz (the core's fuzzer alone), release (the Linux plug-ins as shipped),
# bench (optimised, no tests). The benchmarks and measuring programs are made
# by bench, native and x86_64 only.
# --product builds only what a user runs from a Windows preset: the DLL, the
# renderer and the editor snapshot, without the test programs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
tests=(-DGYRE_TESTS=ON)
targets=()
if [ "${1:-}" = --product ]; then
    shift
    tests=(-DGYRE_TESTS=OFF)
    targets=(--target Gyre gyre-render gyre-snapshot)
fi
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(x86_64 i686 native)
for p in "${presets[@]}"; do
    echo "== build $p"
    # Said every time, because a product build leaves the cache without the
    # tests; the bench preset keeps its own choice.
    if [ "$p" = bench ]; then
        cmake --preset "$p" >/dev/null
    else
        cmake --preset "$p" "${tests[@]}" >/dev/null
    fi
    cmake --build "build/$p" -j"$(nproc)" "${targets[@]}"
done
