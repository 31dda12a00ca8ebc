#!/usr/bin/env bash
# The editor's size under each system DPI Windows reports, through Gyre.dll
# in a host of our own under Wine:
#   dpi.sh PROBE BITS DLL
# Wine reads LogPixels (HKCU\Control Panel\Desktop) when a process starts,
# and makes every process aware of DPI unless it says otherwise; what was
# there before, the value or its absence, is put back however this ends.
set -u
probe=$1
bits=$2
dll=$3
here=$(cd "$(dirname "$0")/../.." && pwd)
wine() { "$here/tools/wine-run.sh" "$bits" "$@"; }
key='HKCU\Control Panel\Desktop'

old=$(wine reg query "$key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }')
restore() {
    if [ -n "$old" ]; then
        wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((old))" /f >/dev/null 2>&1
    else
        wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1
    fi
}
trap restore EXIT

status=0
check() {   # DPI, probe options, then the sizes expected before and when open
    local dpi=$1 options=$2 before=$3 open=$4 got
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || {
        echo "FAIL: cannot set LogPixels"; status=1; return; }
    # shellcheck disable=SC2086
    got=$(wine "$probe" $options "$dll" | tr -d '\r')
    # The size told before the open is the one the window has: the editor
    # never needs to ask the host for another.
    if grep -qx "before $before" <<<"$got" && grep -qx "open $open" <<<"$got" &&
       grep -qx "asked 0" <<<"$got"; then
        echo "ok: $dpi dpi ${options:-aware}: before $before, open $open"
    else
        echo "FAIL: $dpi dpi ${options:-aware}: wanted before $before, open $open; got:"
        echo "$got"
        status=1
    fi
}
check 96 "" "308 214" "308 214"
check 120 "" "385 268" "385 268"
check 144 "" "462 321" "462 321"
check 168 "" "539 375" "539 375"
check 192 "" "616 428" "616 428"
# An old host: Windows stretches it, so the editor stays at 100 %.
check 192 "--unaware" "308 214" "308 214"
exit $status
