#!/usr/bin/env bash
# Checks the release as users get it. Runs tools/package.sh twice (the two
# runs must write the same bytes), then:
#   - versions: the .deb, the zip, the DLLs' version resource, the LV2
#     bundle's version (a release by LV2's rule) and the README agree;
#   - lintian passes the .deb with no error and no warning it does not keep;
#   - the zip holds exactly the tested DLLs, the install page and the
#     manual, and each DLL imports system DLLs only;
#   - the manual in the .deb and in the zip is the one built from
#     docs/manual, and passes its checks where it is installed;
#   - both DLLs come out byte for byte the same when this tree is built again
#     in another folder (about two minutes);
#   - the .deb installs with dpkg -i into a throw-away Debian root made by
#     debootstrap (kept in build/pkgroot, so later runs take seconds), where,
#     with HOME empty and LV2_PATH unset, lv2ls finds Gyre in /usr/lib/lv2,
#     lv2apply renders through it the very samples the tested bundle gives,
#     the native Gyre.so is the tested file and finds its libraries there,
#     and dpkg -r leaves no file of it behind.
#   tests/package/package_tests.sh
# Needs root (debootstrap, chroot) and, on its first run, Debian's archive.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
export LC_ALL=C
work=$here/build/package-test
rm -rf "$work"
mkdir -p "$work"

status=0
fail() { echo "FAIL: $*"; status=1; }
pass() { echo "ok: $*"; }
started=$SECONDS
step() { echo "-- $* ($((SECONDS - started)) s)"; }
shipped() { sed -n "s/^$2=//p" "build/$1/shipped.txt"; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

step "packaging twice"
tools/package.sh || { echo "FAIL: tools/package.sh"; exit 1; }
cp -a dist "$work/first"
tools/package.sh >/dev/null || { echo "FAIL: tools/package.sh, second run"; exit 1; }
if cmp -s dist/SHA256SUMS "$work/first/SHA256SUMS" && diff -r dist "$work/first" >/dev/null; then
    pass "two runs wrote the same bytes"
else
    fail "the second run wrote other bytes:"
    diff dist/SHA256SUMS "$work/first/SHA256SUMS"
fi
(cd dist && sha256sum -c --quiet SHA256SUMS) && pass "SHA256SUMS matches" ||
    fail "SHA256SUMS does not match the files"

version=$(shipped release version)
deb=dist/gyre_${version}_amd64.deb
zip=dist/Gyre-${version}-windows.zip
[ -f "$deb" ] && [ -f "$zip" ] || { echo "FAIL: no $deb or $zip"; exit 1; }
dpkg-deb -x "$deb" "$work/deb"

step "versions"
IFS=. read -r major minor patch <<<"$version"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the .deb says version $(dpkg-deb -f "$deb" Version)"
for arch in i686:32 x86_64:64; do
    rc=$("${arch%%:*}-w64-mingw32-windres" -i "$(shipped "${arch%%:*}" dll)" -O rc 2>/dev/null)
    grep -q "FILEVERSION $major, $minor, $patch, 0" <<<"$rc" &&
        grep -q "VALUE \"ProductVersion\", \"$version\"" <<<"$rc" ||
        fail "the ${arch#*:}-bit DLL's version resource is not $version"
done
ttl=$work/deb/usr/lib/lv2/Gyre.lv2/gyre.ttl
lv2Minor=$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' "$ttl")
lv2Micro=$(sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' "$ttl")
# LV2 takes minor 0 or an odd number for a development version.
if [ -n "$lv2Minor" ] && [ -n "$lv2Micro" ] && [ "$lv2Minor" -gt 0 ] &&
   [ $((lv2Minor % 2)) = 0 ] && [ $((lv2Micro % 2)) = 0 ]; then
    pass "version $version everywhere; LV2 version $lv2Minor.$lv2Micro, a release"
else
    fail "the bundle's LV2 version '$lv2Minor.$lv2Micro' is not a release's"
fi
for name in "$(basename "$deb")" "$(basename "$zip")"; do
    grep -qF "$name" README.md || fail "README.md does not name $name"
done

step "lintian"
if lintian --fail-on error,warning --show-overrides "$deb"; then
    pass "lintian: no error, no warning that is not kept"
else
    fail "lintian"
fi

step "the Windows zip"
before=$status
python3 - "$zip" "$work/zip" build/package/manual <<'EOF' || fail "the zip's members"
import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
manual = ["manual/"]
for folder, dirs, files in os.walk(sys.argv[3]):
    rel = os.path.relpath(folder, sys.argv[3]).replace(os.sep, "/")
    prefix = "manual/" if rel == "." else "manual/%s/" % rel
    manual += [prefix + d + "/" for d in dirs] + [prefix + f for f in files]
want = sorted(["32-bit/", "32-bit/Gyre.dll", "64-bit/", "64-bit/Gyre.dll", "INSTALL.txt"] + manual)
if names != want:
    sys.exit("the zip holds %s, not %s" % (names, want))
z.extractall(sys.argv[2])
EOF
for arch in i686:32 x86_64:64; do
    tested=$(shipped "${arch%%:*}" dll)
    got=$work/zip/${arch#*:}-bit/Gyre.dll
    cmp "$tested" "$got" || fail "${arch#*:}-bit/Gyre.dll is not the tested $tested"
    cmake -DOBJDUMP="${arch%%:*}-w64-mingw32-objdump" -DBINARY="$got" -DEXPORT=main \
        -P tests/support/CheckImports.cmake >/dev/null || fail "${arch#*:}-bit/Gyre.dll's imports"
    # A link time in the header would make every build another file.
    header=$("${arch%%:*}-w64-mingw32-objdump" -p "$got")
    grep -q "^Time/Date.*1970$" <<<"$header" || fail "${arch#*:}-bit/Gyre.dll carries its link time"
done
[ "$(grep -c '^  - ' "$work/zip/INSTALL.txt")" = 9 ] || fail "INSTALL.txt does not list nine programs"
[ $status = "$before" ] && pass "the zip holds the tested DLLs, importing system DLLs only"

step "the manual"
before=$status
for got in "$work/zip/manual" "$work/deb/usr/share/doc/gyre/manual"; do
    diff -r build/package/manual "$got" >/dev/null ||
        fail "${got#"$work"/} is not the manual built from docs/manual"
    tools/manual/check_manual.py "$got" >/dev/null ||
        fail "${got#"$work"/} fails tools/manual/check_manual.py"
done
[ $status = "$before" ] && pass "the .deb and the zip hold the manual, whole and offline"

step "the DLLs built again in another folder"
# The tree as it stands, uncommitted changes and new files included, at a
# path of another length: nothing of the build folder may reach the DLLs,
# their debugging files' checksums included.
elsewhere=$work/elsewhere/gyre-$RANDOM
mkdir -p "$elsewhere"
git ls-files -z --cached --others --exclude-standard |
    tar -cf - --null -T - | tar -xf - -C "$elsewhere"
before=$status
for preset in i686 x86_64; do
    if (cd "$elsewhere" && cmake --preset $preset -DGYRE_TESTS=OFF -DGYRE_BENCH=OFF >/dev/null &&
        cmake --build build/$preset -j"$(nproc)" --target Gyre >/dev/null); then
        cmp -s "$(shipped $preset dll)" "$elsewhere/build/$preset/bin/Gyre.dll" ||
            fail "the $preset DLL built in $elsewhere differs from the tested one"
    else
        fail "building the $preset DLL in $elsewhere"
    fi
done
rm -rf "$work/elsewhere"
[ $status = "$before" ] && pass "both DLLs are the same bytes when built in another folder"

step "installing into a throw-away Debian root"
linuxPlugin=$(shipped release linux_plugin)
linuxPluginDir=$(sed -n 's/^linuxPluginDir=//p' tools/package.sh)
tests/package/install_in_root.sh "$deb" "$work/root-test" "$(shipped release lv2_bundle)" \
    build/release/bin/lv2-compare-wav ${linuxPlugin:+"$linuxPlugin" "$linuxPluginDir/Gyre.so"} ||
    fail "installing the .deb"

step "done"
exit $status
