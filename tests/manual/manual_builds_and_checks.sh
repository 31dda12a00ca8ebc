#!/usr/bin/env bash
# Builds the manual from SRC into OUT/manual and again into OUT/again, which
# must hold the same bytes, then checks OUT/manual.
#   tests/manual/manual_builds_and_checks.sh SRC OUT
set -uo pipefail
src=${1:?source folder}
out=${2:?output folder}
tools=$(cd "$(dirname "$0")/../../tools/manual" && pwd)
mkdir -p "$out"
"$tools/build_manual.py" "$src" "$out/manual" || exit 1
"$tools/build_manual.py" "$src" "$out/again" >/dev/null || exit 1
if ! diff -r "$out/manual" "$out/again"; then
    echo "FAIL: two builds of the same pages differ"
    exit 1
fi
rm -rf "$out/again"
"$tools/check_manual.py" "$out/manual"
