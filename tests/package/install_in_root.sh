#!/usr/bin/env bash
# Installs the .deb as a user would, into a fresh copy of a minimal Debian
# root of this machine's release (debootstrap, with lilv-utils and the
# libraries the package depends on, which apt would bring a user), and
# checks it there with HOME empty and LV2_PATH unset, so that nothing but
# /usr/lib/lv2 can answer: lv2ls lists the plug-in, lv2apply renders through
# it the same samples as through the tested bundle, the native plug-in (when
# the package has one) is the tested file and finds every library it needs
# there, and dpkg -r leaves the root as it was.
#   install_in_root.sh DEB WORK_DIR TESTED_BUNDLE COMPARE_PROGRAM [TESTED_SO INSTALLED_SO]
#   install_in_root.sh --root-only DEB
# The root is made once and kept in build/pkgroot; each run works on a copy.
# --root-only makes the root DEB needs and stops, so that the test command
# can make it (mostly downloading) beside its builds.
set -uo pipefail
rootOnly=no
if [ "${1:-}" = --root-only ]; then
    rootOnly=yes
    shift
fi
deb=$(realpath "$1")
if [ $rootOnly = no ]; then
    work=$2
    tested=$(realpath "$3")
    compare=$(realpath "$4")
    testedSo=${5:+$(realpath "$5")}
    installedSo=${6:-}
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
cache=$here/build/pkgroot
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
status=0
fail() { echo "FAIL: $*"; status=1; }
pass() { echo "ok: $*"; }

# The archive this machine installs from, read from its own apt sources.
mirror() {
    local codename=$1 uri
    uri=$(awk -v s="$codename" '
        FNR == 1 || /^[[:space:]]*$/ { hit = 0; uri = "" }
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) hit = 1 }
        hit && uri != "" { print uri; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null)
    [ -n "$uri" ] || uri=$(awk -v s="$codename" '
        $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
            if ($(i + 1) == s) { print $i; exit }
        }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null)
    echo "$uri"
}

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
# The package's dependencies, each one's first choice without its version:
# dpkg -i installs nothing else, as apt install would.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*//; s/ //g' | grep . |
          sort | paste -sd,)
key="$codename minbase lilv-utils${depends:+,$depends}"
if [ "$(cat "$cache/base.key" 2>/dev/null)" != "$key" ]; then
    uri=$(mirror "$codename")
    [ -n "$codename" ] && [ -n "$uri" ] || {
        echo "FAIL: cannot tell this machine's release and archive for debootstrap"
        exit 1
    }
    echo "making a minimal $codename root from $uri (once; kept in build/pkgroot)"
    t0=$SECONDS
    $sudo rm -rf "$cache"
    mkdir -p "$cache"
    if ! $sudo debootstrap --variant=minbase --include="lilv-utils${depends:+,$depends}" "$codename" "$cache/base" \
            "$uri" >"$cache/debootstrap.log" 2>&1; then
        tail -20 "$cache/debootstrap.log"
        echo "FAIL: debootstrap (log: $cache/debootstrap.log)"
        exit 1
    fi
    $sudo chroot "$cache/base" apt-get clean
    $sudo rm -rf "$cache/base/var/lib/apt/lists/"*
    echo "$key" >"$cache/base.key"
    echo "root made in $((SECONDS - t0)) s"
fi
[ $rootOnly = yes ] && exit 0

root=$work/root
$sudo rm -rf "$root"
mkdir -p "$work"
$sudo cp -a "$cache/base" "$root"
cleanUp() { $sudo rm -rf "$root"; }
trap cleanUp EXIT

# Everything in the root but dpkg's own records, the logs and /tmp.
files() {
    (cd "$root" && $sudo find . -xdev \( -path ./var/lib/dpkg -o -path ./var/log -o -path ./tmp \) \
        -prune -o -printf '%p %y %m %s\n' | sort)
}
inRoot() {
    $sudo chroot "$root" env -i HOME=/tmp/home PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C "$@"
}

files >"$work/before.txt"
mkdir -p "$root/tmp/home"
cp "$deb" "$root/tmp/gyre.deb"
if ! inRoot dpkg -i /tmp/gyre.deb; then
    echo "FAIL: dpkg -i"
    exit 1
fi
pass "dpkg -i $(basename "$deb")"

uri=$(awk '/^<.*>$/ { subject = $0 } /a lv2:Plugin/ { gsub(/[<>]/, "", subject); print subject; exit }' \
      "$tested/manifest.ttl")
if inRoot lv2ls | grep -qxF "$uri"; then
    pass "lv2ls lists $uri"
else
    fail "lv2ls does not list $uri"
fi

# Half a second of a chord in float samples, one tone per channel.
python3 - "$root/tmp/in.wav" <<'EOF'
import math, struct, sys
rate, frames = 48000, 24000
data = b"".join(struct.pack("<ff", 0.5 * math.sin(2 * math.pi * 220 * i / rate),
                            0.5 * math.sin(2 * math.pi * 330 * i / rate)) for i in range(frames))
fmt = struct.pack("<HHIIHH", 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
    f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)
EOF
settings=(-c depth 0.55 -c speed 0.5 -c stereo 1)
if inRoot lv2apply -i /tmp/in.wav -o /tmp/out.wav "${settings[@]}" "$uri" &&
   LV2_PATH=$(dirname "$tested") lv2apply -i "$root/tmp/in.wav" -o "$work/tested.wav" \
       "${settings[@]}" "$uri" &&
   "$compare" "$work/tested.wav" "$root/tmp/out.wav" >/dev/null; then
    pass "lv2apply renders through the installed plug-in what the tested bundle gives"
else
    fail "lv2apply through the installed plug-in"
fi

if [ -n "$installedSo" ]; then
    if ! cmp -s "$testedSo" "$root$installedSo"; then
        fail "$installedSo is not the tested $testedSo"
    elif inRoot ldd "$installedSo" | grep -q "not found"; then
        fail "$installedSo misses libraries in the root:"
        inRoot ldd "$installedSo" | grep "not found"
    else
        pass "$installedSo is the tested file and finds every library it needs"
    fi
fi

rm -rf "$root/tmp/home" "$root/tmp/in.wav" "$root/tmp/out.wav" "$root/tmp/gyre.deb"
if ! inRoot dpkg -r gyre; then
    fail "dpkg -r gyre"
elif inRoot dpkg-query -W -f='${db:Status-Status}' gyre 2>/dev/null | grep -qv not-installed; then
    fail "gyre is still known to dpkg after dpkg -r"
elif ! files | diff "$work/before.txt" - >"$work/left.txt"; then
    fail "dpkg -r left the root changed:"
    cat "$work/left.txt"
else
    pass "dpkg -r leaves the root as it was"
fi
exit $status
