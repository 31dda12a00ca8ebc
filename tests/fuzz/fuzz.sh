#!/usr/bin/env bash
# Runs the core's libFuzzer target for a bounded time.
#   tests/fuzz/fuzz.sh FUZZER [SECONDS] [extra libFuzzer options...]
# First replays the committed seed corpus (tests/fuzz/corpus), then explores
# from a scratch copy of it, so the committed corpus only changes by hand.
# A crash leaves its input as crash-* in the working directory; copy it into
# tests/fuzz/corpus and turn it into a regression test in tests/host/.
set -eu
fuzzer=${1:?path to gyre_fuzz}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
corpus=$(cd "$(dirname "$0")" && pwd)/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$corpus"/* "$work"/

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$fuzzer" -runs=0 "$corpus"
"$fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -print_final_stats=1 -artifact_prefix="$PWD/" "$@" "$work"
