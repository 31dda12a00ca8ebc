#!/usr/bin/env bash
# GyreUI.so in a real host: Debian's jalv.gtk3 on JACK's dummy driver, both
# started here on a display of our own, embeds the editor.
#   jalv-check.sh LV2_DIR SHOT_TOOL SHOT_UI WORK_DIR
# LV2_DIR holds the Gyre.lv2 jalv loads; SHOT_TOOL (lv2-ui-shot) with the UI
# SHOT_UI draws what the editor must show for given port values.
# Checked: a preset chosen with --preset shows as the editor draws it; a drag
# on the Pitch knob and a value typed into the Depth field reach the
# plug-in, read back from the state jalv saves (File > Save); that state,
# loaded again with -l, shows as the editor draws its values and saves
# again unchanged; with the desktop at 200 % (Xft.dpi 192; jalv passes no
# scale of its own) the editor opens at 616 x 428 and jalv's window makes
# room for it, by its size hints. Every start and
# stop is bounded; nothing started here outlives the script.
# Exit status 77 (skipped) without jalv, jackd or a UI in LV2_DIR.
set -u
lv2Dir=$1 shot=$2 shotUi=$3 work=$4
uri=urn:kestrova:gyre2
bundle=$lv2Dir/Gyre.lv2
for tool in jalv.gtk3 jackd jack_lsp Xvfb xdotool xwininfo import compare; do
    command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
# jalv.gtk3 hangs in GTK's start-up with the address sanitizer preloaded,
# so it loads an unsanitized bundle.
[ -f "$bundle/GyreUI.so" ] || { echo "skipped: no $bundle/GyreUI.so"; exit 77; }

rm -rf "$work" && mkdir -p "$work/home"
pids=()
stopAll() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
        kill -9 "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
}
trap stopAll EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Polls `$@` every 0.1 s for at most `limit` seconds.
within() {
    local limit=$1; shift
    for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}

# A display of our own, whose number the server picks among the free ones:
# other tests start theirs meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
within 10 test -s "$work/display" || fail "no Xvfb"
export DISPLAY=:$(cat "$work/display")
export JACK_DEFAULT_SERVER=gyre$$ JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 & pids+=($!)
within 10 jack_lsp >/dev/null 2>&1 || fail "jackd did not start"
export LV2_PATH=$lv2Dir:/usr/lib/lv2 HOME=$work/home GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1

# The editor's own window: jalv puts the UI under its menu bar, at +0+25
# (lower when GTK follows a larger Xft.dpi too).
editorSize=308x214
editorWindow() {
    xwininfo -root -tree 2>/dev/null |
        awk -v size="$editorSize" '$0 ~ " " size "\\+0\\+0 +\\+0\\+[0-9]+$" { id = $1 } END { print id }'
}
hasEditor() { [ -n "$(editorWindow)" ]; }
jalvPid=
startJalv() {
    stdbuf -oL jalv.gtk3 "$@" >"$work/jalv.log" 2>&1 & jalvPid=$!
    pids+=($jalvPid)
    within 10 hasEditor || fail "jalv.gtk3 shows no editor: $(cat "$work/jalv.log")"
    sleep 1   # the editor's first paints and the host's first port events
}
stopJalv() {
    kill "$jalvPid"
    within 5 eval '! kill -0 $jalvPid 2>/dev/null' || fail "jalv.gtk3 did not quit"
    wait "$jalvPid" 2>/dev/null
}
# Compares the editor in jalv with what the UI draws for the port values
# listed in order (port 0 first) in Turtle file $1 under subject $2.
showsValues() {
    local name=$1 ttl=$2 subject=$3
    import -window "$(editorWindow)" "$work/$name-jalv.png"
    local args=() symbol= token
    # Each port of the subject is a symbol followed by its value.
    while read -r token; do
        case $token in
            lv2:symbol*) symbol=${token#*\"}; symbol=${symbol%\"} ;;
            pset:value*) args+=("$(portIndex "$symbol")=${token#pset:value }") ;;
        esac
    done < <(awk -v s="$subject" '$0 == s { on = 1 } on && /^$/ { exit } on' "$ttl" |
             grep -oE 'lv2:symbol "[a-z_]+"|pset:value [-+0-9.eE]+')
    [ ${#args[@]} -eq 11 ] || fail "$name: ${#args[@]} port values in $ttl"
    ASAN_OPTIONS=detect_leaks=0 "$shot" "$shotUi" "$work/$name-ui.png" "${args[@]}" ||
        fail "$name: no picture from $shot"
    local differ
    differ=$(compare -metric AE "$work/$name-jalv.png" "$work/$name-ui.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$name: jalv shows $differ pixels other than the editor draws for ${args[*]}"
    echo "ok: $name shows ${args[*]}"
}
portIndex() {
    awk -v s="\"$1\"" '/lv2:index/ { i = $2 } /lv2:symbol/ && $2 == s { print i; exit }' "$bundle/gyre.ttl"
}
portValue() {
    awk -v s="\"$2\"" '$0 ~ "lv2:symbol " s { getline; print $2; exit }' "$1"
}

# File > Save over jalv's own window; the dialog takes the folder's name.
saveState() {
    local dir=$1
    xdotool mousemove 100 10 key ctrl+s
    within 5 eval 'xwininfo -root -children | grep -q "\"Save State\""' || fail "no Save State dialog"
    # The edit box gave the keyboard back to the window it took it from, so
    # the dialog is given it here, as a window manager would.
    xdotool mousemove 400 400
    xdotool windowfocus "$(xdotool search --name '^Save State$' | head -1)"
    sleep 0.3
    xdotool type --delay 20 "$dir"
    # The chooser may first take a Return for its completion of the path.
    sleep 0.5
    xdotool key Return
    within 2 test -s "$dir/state.ttl" || xdotool key Return
    within 5 test -s "$dir/state.ttl" || fail "jalv saved no state in $dir"
}

# 1. A preset chosen at start shows on screen.
startJalv --preset "$uri:program:3" "$uri"
showsValues preset "$bundle/presets.ttl" "<$uri:program:3>"
stopJalv

# 2. A drag and a typed value reach the plug-in.
startJalv "$uri"
# The Pitch knob, from straight up to straight right of its centre: five
# sixths of the range (its centre is at 35,176 in the editor).
xdotool mousemove 35 188 mousedown 1
for p in "39 191" "43 194" "47 198" "50 201"; do sleep 0.1; xdotool mousemove $p; done
sleep 0.2; xdotool mouseup 1
# The Depth field: a press opens its edit box, which takes the keyboard;
# the press is held until the editor has read it, as a hand does.
xdotool mousemove 83 171 mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.5
xdotool type --delay 30 25
xdotool key Return
sleep 0.5
saveState "$work/saved"
stopJalv
pitch=$(portValue "$work/saved/state.ttl" pitch)
depth=$(portValue "$work/saved/state.ttl" depth)
# 5/6 of 1..5000 Hz is 4166.8; depth exactly as typed.
awk -v p="$pitch" 'BEGIN { exit !(p > 4160 && p < 4175) }' || fail "Pitch after the drag is $pitch Hz"
[ "$depth" = 25.0 ] || fail "Depth after typing 25 is $depth"
echo "ok: the drag set Pitch to $pitch Hz, the field Depth to $depth %"

# 3. The saved state, loaded again, shows every control as saved.
startJalv -l "$work/saved" "$uri"
showsValues reloaded "$work/saved/state.ttl" "<>"
# Saved again untouched, every port holds what was loaded: the editor
# wrote nothing back while it took the values.
saveState "$work/resaved"
stopJalv
diff <(grep -A1 lv2:symbol "$work/saved/state.ttl") <(grep -A1 lv2:symbol "$work/resaved/state.ttl") ||
    fail "the state saved again differs from the one loaded"
echo "ok: the state loaded and saved again is the same"

# 4. The desktop at 200 %: the editor opens at its size for it, and jalv's
# window, which follows the size hints, is large enough to show all of it.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
editorSize=616x428
startJalv "$uri"
top=$(xwininfo -root -children 2>/dev/null | awk '/"jalv|[Gg]yre/ { print $1; exit }')
topSize=$(xwininfo -id "$top" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
read -r topWidth topHeight <<<"$topSize"
[ "${topWidth:-0}" -ge 616 ] && [ "${topHeight:-0}" -gt 428 ] ||
    fail "jalv's window is ${topWidth:-?} x ${topHeight:-?}, too small for the editor at 200 %"
stopJalv
echo "ok: at Xft.dpi 192 the editor opens at 616 x 428 in a window of $topWidth x $topHeight"
