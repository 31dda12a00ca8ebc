#!/usr/bin/env bash
# Renders one input through Gyre.lv2 with lv2apply, its ports set in their
# units, and through Gyre.dll with gyre-render under Wine, given the 0..1
# values those port values stand for, and compares the float samples bit for
# bit. Then each of the nine presets against the DLL's program: identical
# wherever the preset's values give the effect the program's values, and
# for the others the difference is shown. lv2apply runs the plug-in one frame
# at a time and sends no time, so the DLL is run with blocks of one frame
# and a host that answers no time request: Sync runs at the free rate its
# Speed value stands for.
#   lv2apply-vs-dll.sh COMPARE_PROGRAM PORT_VALUES_PROGRAM WORK_DIR WINDOWS_BUILD_DIR
#                      [SANITIZER_RUNTIME]
# A sanitized bundle needs its sanitizer runtime preloaded into lv2apply.
# Exits 77 (skipped) when the Windows build or Wine is not there.
set -euo pipefail
compare=$1
values=$2
work=$3
windows=$4
preload=${5:-}
here=$(cd "$(dirname "$0")/../.." && pwd)
render=$windows/bin/gyre-render.exe
if [ ! -f "$render" ] || ! command -v wine >/dev/null; then
    echo "skipped: needs $render and Wine (tools/build.sh x86_64)"
    exit 77
fi
uri=urn:kestrova:gyre2
mkdir -p "$work"
cd "$work"
dll() { "$here/tools/wine-run.sh" 64 "$render" --block 1 --time off "$@" >/dev/null; }
lv2() {
    if [ -n "$preload" ]; then
        LD_PRELOAD=$preload ASAN_OPTIONS=detect_leaks=0 lv2apply "$@"
    else
        lv2apply "$@"
    fi
}
portValues() { ASAN_OPTIONS=detect_leaks=0 "$values" "$@"; }

# The input: one second of the renderer's chord with the carrier mixed out.
dll --seconds 1 --set "Mix Level=0" --out in.wav

status=0
# check NAME [SYMBOL VALUE]...: the ports in their units against the DLL
# given what they map to.
check() {
    local name=$1 dllArgs=() lv2Args=() setting
    shift
    while IFS= read -r setting; do dllArgs+=(--set "$setting"); done \
        < <(portValues settings "$@")
    while [ $# -gt 0 ]; do lv2Args+=(-c "$1" "$2"); shift 2; done
    dll --in in.wav "${dllArgs[@]}" --out "dll-$name.wav"
    lv2 -i in.wav -o "lv2-$name.wav" "${lv2Args[@]}" "$uri"
    printf '%s: ' "$name"
    "$compare" "dll-$name.wav" "lv2-$name.wav" || status=1
}

check defaults
# Hz and percent, at values that are and are not floats as written.
check stereo-square pitch 1234.5 depth 55 speed 3.3 waveform 1 stereo 1 \
    mix_level 70 output_level 80
check ranges-ends pitch 5000 speed 10 depth 100 waveform 4 mix_level 0.5 output_level 99.9
check ranges-starts pitch 1 speed 0.01 depth 0.1 waveform 2 output_level 12.5
check awkward-decimals pitch 2500.0005 speed 0.0123 depth 33.333333 mix_level 66.666667 \
    waveform 3
# The note port sets Speed with Sync on; without the host's time the LFO
# runs at the free rate of that note's value, and the rate port is not read.
check note-dotted-quarter sync 1 speed_note 14 speed 9 waveform 1 depth 40
check note-last sync 1 speed_note 17 stereo 1 mix_level 50
# Toggles are on above 0, as LV2 has it, and then 1 for the effect.
check toggles-above-zero stereo 0.3 enable_speed 0 sync 0 depth 80
check toggles-off enable_speed 0.0 stereo 0 speed 7.5 depth 60

for program in 0 1 2 3 4 5 6 7 8; do
    lv2Args=()
    exact=
    while read -r symbol value; do
        case $symbol in
        exact) exact=yes ;;
        inexact) exact="no (${value})" ;;
        *) lv2Args+=(-c "$symbol" "$value") ;;
        esac
    done < <(portValues preset "$program")
    if [ -z "$exact" ]; then
        echo "preset $program: not found through LV2_PATH"
        status=1
        continue
    fi
    dll --in in.wav --program "$program" --out "dll-program-$program.wav"
    lv2 -i in.wav -o "lv2-program-$program.wav" "${lv2Args[@]}" "$uri"
    printf 'preset %d: ' "$program"
    if [ "$exact" = yes ]; then
        "$compare" "dll-program-$program.wav" "lv2-program-$program.wav" || status=1
    else
        # Shown, not judged: the values differ, so may the samples.
        printf 'values do not round-trip: %s; ' "${exact#no }"
        "$compare" "dll-program-$program.wav" "lv2-program-$program.wav" || true
    fi
done
exit $status
