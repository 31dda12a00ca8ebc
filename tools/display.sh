# Sourced by the scripts that start Windows programs: starts one Xvfb for the
# whole run, exports DISPLAY and stops it (and Wine's server) on exit. Every
# Wine program of the run must see the same display, because the first one
# starts the wineserver session the others join.
# A server left from an earlier run would keep that run's display.
wineserver -k >/dev/null 2>&1 || true
# The server picks a free display number: other runs may have theirs.
# No reset when the last client leaves: the server would refuse connections
# while it starts over, and the tests open and close theirs all the time.
displayFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayFile" >/dev/null 2>&1 &
xvfbPid=$!
stopDisplay() {
    wineserver -k >/dev/null 2>&1 || true
    kill "$xvfbPid" >/dev/null 2>&1 || true
    rm -f "$displayFile"
}
trap stopDisplay EXIT
for _ in $(seq 100); do
    [ -s "$displayFile" ] && break
    sleep 0.1
done
export DISPLAY=:$(head -n1 "$displayFile")
