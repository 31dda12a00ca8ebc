# Sourced by the scripts that start Windows programs: starts one Xvfb for the
# whole run, exports DISPLAY and stops it (and Wine's server) on exit. Every
# Wine program of the run must see the same display, because the first one
# starts the wineserver session the others join.
# A server left from an earlier run would keep that run's display.
wineserver -k >/dev/null 2>&1 || true
display=:$((100 + RANDOM % 800))
# No reset when the last client leaves: the server would refuse connections
# while it starts over, and the tests open and close theirs all the time.
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfbPid=$!
export DISPLAY=$display
stopDisplay() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfbPid" >/dev/null 2>&1 || true
}
trap stopDisplay EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
