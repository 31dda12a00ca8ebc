#!/usr/bin/env bash
# Renders one input through Gyre.lv2 with lv2apply and through Gyre.dll with
# gyre-render under Wine, with the same settings, and compares the float
# samples bit for bit. lv2apply runs the plug-in one frame at a time, so the
# DLL is run with blocks of one frame too; it sends no time, so Sync stays off.
#   lv2apply-vs-dll.sh COMPARE_PROGRAM WORK_DIR WINDOWS_BUILD_DIR [SANITIZER_RUNTIME]
# A sanitized bundle needs its sanitizer runtime preloaded into lv2apply.
# Exits 77 (skipped) when the Windows build or Wine is not there.
set -euo pipefail
compare=$1
work=$2
windows=$3
preload=${4:-}
here=$(cd "$(dirname "$0")/../.." && pwd)
render=$windows/bin/gyre-render.exe
if [ ! -f "$render" ] || ! command -v wine >/dev/null; then
    echo "skipped: needs $render and Wine (tools/build.sh x86_64)"
    exit 77
fi
uri=urn:kestrova:gyre
mkdir -p "$work"
cd "$work"
dll() { "$here/tools/wine-run.sh" 64 "$render" --block 1 "$@" >/dev/null; }
lv2() {
    if [ -n "$preload" ]; then
        LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 lv2apply "$@"
    else
        lv2apply "$@"
    fi
}

# The input: one second of the renderer's chord with the carrier mixed out.
dll --seconds 1 --set "Mix Level=0" --out in.wav

status=0
# check NAME [renderer settings] -- [lv2apply settings for the same values]
check() {
    local name=$1 dllArgs=() lv2Args=()
    shift
    while [ "$1" != "--" ]; do dllArgs+=("$1"); shift; done
    shift
    lv2Args=("$@")
    dll --in in.wav "${dllArgs[@]}" --out "dll-$name.wav"
    lv2 -i in.wav -o "lv2-$name.wav" "${lv2Args[@]}" "$uri"
    printf '%s: ' "$name"
    "$compare" "dll-$name.wav" "lv2-$name.wav" || status=1
}

check defaults --
check stereo-shapes \
    --set Pitch=0.3 --set Depth=0.55 --set Speed=0.5 --set WaveForm=0.75 \
    --set Mono/Stereo=1 --set "Mix Level=0.7" --set "Output Level=0.8" \
    -- -c pitch 0.3 -c depth 0.55 -c speed 0.5 -c waveform 0.75 -c stereo 1 \
    -c mix_level 0.7 -c output_level 0.8
check triangle-without-lfo \
    --set WaveForm=1 --set Depth=1 --set Speed=1 --set Pitch=0 --set "Enable Speed=0" \
    -- -c waveform 1 -c depth 1 -c speed 1 -c pitch 0 -c enable_speed 0
exit $status
