#!/usr/bin/env bash
# GyreUI.so in Qtractor as Debian ships it: a session with Gyre on an audio
# track, on JACK's dummy driver and a display of our own, used as a user
# does. Qtractor idles a plug-in's UI without passing the idle feature.
#   qtractor-check.sh LV2_DIR SHOT_TOOL SHOT_UI WORK_DIR
# LV2_DIR holds the Gyre.lv2 Qtractor loads; SHOT_TOOL (lv2-ui-shot) with the
# UI SHOT_UI draws what the editor must show for given port values.
# Checked: the editor opens from the plug-in's menu (Edit); a drag on the
# Pitch knob and a value typed into the Depth field reach the plug-in, read
# back from the session Qtractor saves; the editor closes and opens again
# five times and shows the same; the saved session, opened in a new
# Qtractor, shows the editor as it draws the saved values; the UI says
# nothing on standard error. Every start and stop is bounded; nothing
# started here outlives the script.
# Exit status 77 (skipped) without Qtractor, jackd or a UI in LV2_DIR.
set -u
lv2Dir=$1 shot=$2 shotUi=$3 work=$4
# lilv 0.24 crashes on a relative folder in LV2_PATH.
lv2Dir=$(cd "$lv2Dir" 2>/dev/null && pwd) || { echo "skipped: no folder $1"; exit 77; }
uri=urn:kestrova:gyre2
bundle=$lv2Dir/Gyre.lv2
for tool in qtractor jackd jack_lsp Xvfb xdotool xwininfo import compare; do
    command -v $tool >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
[ -f "$bundle/GyreUI.so" ] || { echo "skipped: no $bundle/GyreUI.so"; exit 77; }

rm -rf "$work" && mkdir -p "$work/home" "$work/session"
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
within() {
    local limit=$1; shift
    for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
    return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
within 10 test -s "$work/display" || fail "no Xvfb"
export DISPLAY=:$(cat "$work/display")
export JACK_DEFAULT_SERVER=gyreq$$ JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 & pids+=($!)
within 10 jack_lsp >/dev/null 2>&1 || fail "jackd did not start"
mkdir -m 0700 "$work/runtime"
export LV2_PATH=$lv2Dir HOME=$work/home XDG_RUNTIME_DIR=$work/runtime

# One audio track on the master bus with Gyre at its defaults, as Qtractor
# 0.9.31 saves it (it needs every element); the editor opens where
# <editor-pos> says.
session=$work/session/gyre.qtr
cat >"$session" <<EOF
<!DOCTYPE qtractorSession>
<session name="gyre" version="Qtractor 0.9.31">
 <properties>
  <directory>$work/session</directory>
  <description></description>
  <sample-rate>48000</sample-rate>
  <tempo>120</tempo>
  <ticks-per-beat>960</ticks-per-beat>
  <beats-per-bar>4</beats-per-bar>
  <beat-divisor>2</beat-divisor>
 </properties>
 <state>
  <loop-start>0</loop-start>
  <loop-end>0</loop-end>
  <punch-in>0</punch-in>
  <punch-out>0</punch-out>
 </state>
 <files>
  <audio-list/>
  <midi-list/>
 </files>
 <devices>
  <audio-engine>
   <audio-control>
    <transport-mode>duplex</transport-mode>
    <timebase>1</timebase>
   </audio-control>
   <audio-bus name="Master" mode="duplex">
    <monitor>0</monitor>
    <channels>2</channels>
    <auto-connect>1</auto-connect>
    <input-gain>1</input-gain>
    <input-panning>0</input-panning>
    <input-controllers/>
    <input-plugins/>
    <input-connects/>
    <output-gain>1</output-gain>
    <output-panning>0</output-panning>
    <output-controllers/>
    <output-plugins/>
    <output-connects/>
   </audio-bus>
  </audio-engine>
  <midi-engine>
   <midi-control>
    <mmc-mode>duplex</mmc-mode>
    <mmc-device>127</mmc-device>
    <spp-mode>duplex</spp-mode>
    <clock-mode>none</clock-mode>
   </midi-control>
   <midi-bus name="Master" mode="duplex">
    <monitor>0</monitor>
    <input-gain>1</input-gain>
    <input-panning>0</input-panning>
    <input-controllers/>
    <input-plugins/>
    <input-connects/>
    <output-gain>1</output-gain>
    <output-panning>0</output-panning>
    <output-controllers/>
    <output-plugins/>
    <output-connects/>
   </midi-bus>
  </midi-engine>
 </devices>
 <tracks>
  <view>
   <pixels-per-beat>32</pixels-per-beat>
   <horizontal-zoom>100</horizontal-zoom>
   <vertical-zoom>100</vertical-zoom>
   <snap-per-beat>4</snap-per-beat>
   <edit-head>0</edit-head>
   <edit-tail>0</edit-tail>
  </view>
  <track name="Track 1" type="audio">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
   </properties>
   <state>
    <mute>0</mute>
    <solo>0</solo>
    <record>0</record>
    <monitor>0</monitor>
    <gain>1</gain>
    <panning>0</panning>
   </state>
   <view>
    <height>96</height>
    <background-color>#ccffff</background-color>
    <foreground-color>#667f7f</foreground-color>
   </view>
   <controllers/>
   <clips/>
   <plugins>
    <plugin type="LV2">
     <filename>$uri</filename>
     <index>0</index>
     <label>Gyre</label>
     <preset></preset>
     <direct-access-param>-1</direct-access-param>
     <activated>1</activated>
     <configs/>
     <controllers/>
     <editor-pos>400,300</editor-pos>
     <form-pos>0,0</form-pos>
    </plugin>
   </plugins>
  </track>
 </tracks>
</session>

EOF

mainWindow() { xdotool search --name 'gyre\.qtr' 2>/dev/null | head -1; }
# Qtractor's window for the plug-in's editor, and the editor's own inside it.
editorFrame() { xdotool search --name '^Gyre - Track 1' 2>/dev/null | head -1; }
editorWindow() {
    local frame; frame=$(editorFrame)
    [ -n "$frame" ] && xwininfo -children -id "$frame" 2>/dev/null |
        awk '/ 308x214\+0\+0 / { print $1; exit }'
}
hasEditor() { [ -n "$(editorWindow)" ]; }
noEditor() { [ -z "$(editorFrame)" ]; }
qtractorPid=
startQtractor() {
    qtractor "$session" >"$work/qtractor-$1.log" 2>&1 & qtractorPid=$!
    pids+=($qtractorPid)
    # Without the ALSA sequencer (no sound card here) Qtractor says so in a
    # dialog, then plays audio on JACK as asked.
    within 20 eval '[ -n "$(mainWindow)" ] || xdotool search --name "^Error" >/dev/null 2>&1' ||
        fail "Qtractor did not start: $(cat "$work/qtractor-$1.log")"
    local error; error=$(xdotool search --name '^Error' 2>/dev/null | head -1)
    if [ -n "$error" ]; then
        eval "$(xdotool getwindowgeometry --shell "$error")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key Return
    fi
    within 20 eval '[ -n "$(mainWindow)" ]' || fail "Qtractor opened no session"
    sleep 1
}
stopQtractor() {
    kill "$qtractorPid"
    within 5 eval '! kill -0 $qtractorPid 2>/dev/null' || kill -9 "$qtractorPid"
    wait "$qtractorPid" 2>/dev/null
}
# The plug-in's menu in the track's plug-in list (right under the track's
# name), and its Edit entry, third from the bottom: shows or hides the editor.
# The main window opens at the top-left corner, where a later start may put
# it lower.
toggleEditor() {
    eval "$(xdotool getwindowgeometry --shell "$(mainWindow)")"
    xdotool mousemove $((X + 173)) $((Y + 179)) click 3
    sleep 0.5
    xdotool key Up Up Up Return
}
openEditor() {
    toggleEditor
    within 10 hasEditor || fail "no editor in Qtractor: $(cat "$work"/qtractor-*.log)"
    sleep 0.5   # its first paints
}
closeEditor() {
    toggleEditor
    within 10 noEditor || fail "the editor did not close"
}
saveSession() {
    local before; before=$(stat -c %Y.%s "$session")
    xdotool windowfocus "$(mainWindow)"
    sleep 0.3
    xdotool key ctrl+s
    within 5 eval '[ "$(stat -c %Y.%s "$session")" != "$before" ]' || fail "Qtractor saved nothing"
}
param() {
    grep -o "<param [^>]*index=\"$1\"[^>]*>[^<]*" "$session" | sed 's/.*>//'
}
picture() { import -window "$(editorWindow)" "$work/$1.png"; }
same() {
    local differ
    differ=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)
    [ "$differ" = 0 ] || fail "$1 and $2 differ in $differ pixels"
}

# 1. Open the editor, drag Pitch, type Depth, save.
startQtractor first
openEditor
read -r ex ey < <(xwininfo -id "$(editorWindow)" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { print x, $4 }')
# The Pitch knob, from straight up to straight right of its centre (35,176):
# five sixths of the range.
xdotool mousemove $((ex + 35)) $((ey + 163)) mousedown 1
for p in "4 3" "8 6" "12 10" "15 13"; do
    set -- $p
    sleep 0.1
    xdotool mousemove $((ex + 35 + $1)) $((ey + 163 + $2))
done
sleep 0.2; xdotool mouseup 1
# The Depth field: a press opens its edit box, which takes the keyboard.
xdotool mousemove $((ex + 83)) $((ey + 146)) mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.5
xdotool type --delay 30 25
xdotool key Return
sleep 0.5
picture edited
saveSession
pitch=$(param 0) depth=$(param 1)
awk -v p="$pitch" 'BEGIN { exit !(p > 4160 && p < 4175) }' || fail "Pitch after the drag is $pitch Hz"
[ "$depth" = 25 ] || fail "Depth after typing 25 is $depth"
echo "ok: the drag set Pitch to $pitch Hz, the field Depth to $depth %"

# 2. Closed and opened again, five times: the same editor each time.
for round in 1 2 3 4 5; do
    closeEditor
    openEditor
done
picture reopened
same edited reopened
echo "ok: closed and opened five times, it shows the same"
stopQtractor

# 3. The saved session in a new Qtractor shows what the editor draws for the
# values saved.
startQtractor second
openEditor
picture reloaded
args=()
for port in $(seq 0 10); do args+=("$port=$(param "$port")"); done
ASAN_OPTIONS=detect_leaks=0 "$shot" "$shotUi" "$work/drawn.png" "${args[@]}" ||
    fail "no picture from $shot"
same reloaded drawn
echo "ok: the session read back shows ${args[*]}"
stopQtractor

if grep -h "Gyre UI" "$work"/qtractor-*.log; then
    fail "the UI complained"
fi
echo "ok: the UI said nothing"
