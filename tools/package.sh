#!/usr/bin/env bash
# The release command: packages the builds that tools/test.sh tests and
# writes dist/:
#   gyre_VERSION_amd64.deb      Gyre.lv2 in /usr/lib/lv2 with the user page,
#                               the manual, changelog and copyright, for
#                               Debian and Ubuntu
#   Gyre-VERSION-windows.zip    32-bit/Gyre.dll, 64-bit/Gyre.dll, INSTALL.txt,
#                               manual/
#   SHA256SUMS
# The DLLs come from the i686 and x86_64 builds and the LV2 bundle from the
# release build (optimised, hardened, stripped; never the sanitized native
# one), each file exactly as built. Builds that are missing or out of date
# are built first (only what ships). tools/test.sh runs this after the tests
# of those very builds, and checks what it wrote.
#
# Two runs on one tree give the same bytes: every time stamp is the last
# commit's (SOURCE_DATE_EPOCH), archive members are sorted, owners are root
# and modes fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
export LC_ALL=C TZ=UTC
umask 022

# Where the package puts the native Gyre.so, for Linux hosts of the DLL's
# own interface. The plug-in's own folder rather than one that some host
# happens to scan: hosts of that interface differ in where they look, and
# every one of them lets the user add a folder to its plug-in path, which
# the user page asks for. A release build that makes Gyre.so and finds no
# folder here stops this command rather than leave the plug-in out.
linuxPluginDir=/usr/lib/gyre

say() { echo "package: $*"; }
die() { echo "package: $*" >&2; exit 1; }

for tool in dpkg-deb dpkg-gencontrol dpkg-shlibdeps dpkg-parsechangelog python3 git \
            /usr/bin/python3; do
    command -v "$tool" >/dev/null || die "$tool is missing (tools/setup.sh installs it)"
done

# shipped PRESET KEY: a line of what the build says it ships.
shipped() {
    sed -n "s/^$2=//p" "build/$1/shipped.txt"
}

build() {
    local preset=$1
    shift
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build "build/$preset" -j"$(nproc)" --target "$@" >/dev/null ||
        die "building $* in build/$preset failed"
}

say "building what ships (nothing, where it is up to date)"
build x86_64 Gyre
build i686 Gyre
build release gyre_lv2
linuxPlugin=$(shipped release linux_plugin)
[ -z "$linuxPlugin" ] || build release gyre_linux

version=$(shipped release version)
for preset in x86_64 i686; do
    [ "$(shipped $preset version)" = "$version" ] ||
        die "build/$preset is of version $(shipped $preset version), build/release of $version"
done
[ "$(shipped release sanitized)" = 0 ] ||
    die "build/release is built with the sanitizers; its bundle must not ship"
changelogVersion=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
[ "$changelogVersion" = "$version" ] ||
    die "packaging/debian/changelog begins with $changelogVersion; add an entry for $version"
if [ -n "$linuxPlugin" ] && [ -z "$linuxPluginDir" ]; then
    die "build/release makes $(basename "$linuxPlugin"), but linuxPluginDir in $0 names no folder for it"
fi

bundle=$(shipped release lv2_bundle)
dll32=$(shipped i686 dll)
dll64=$(shipped x86_64 dll)
for f in "$bundle/manifest.ttl" "$bundle/presets.ttl" "$dll32" "$dll64"; do
    [ -f "$f" ] || die "$f is missing"
done

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
    say "note: the tree has uncommitted changes; the packages carry the last commit's time"
years=$(git log --format=%cd --date=format:%Y | sort -u | sed -n '1p;$p' | paste -sd- |
        sed 's/^\([0-9]*\)-\1$/\1/')

# What the user pages say, read from the built bundle so that it cannot drift.
uri=$(awk '/^<.*>$/ { subject = $0 } /a lv2:Plugin/ { gsub(/[<>]/, "", subject); print subject; exit }' \
      "$bundle/manifest.ttl")
lv2Version=$(sed -n 's/.*lv2:minorVersion \([0-9]*\).*/\1/p' "$bundle/gyre.ttl").$(
             sed -n 's/.*lv2:microVersion \([0-9]*\).*/\1/p' "$bundle/gyre.ttl")
programs=$(sed -n 's/^ *rdfs:label "\(.*\)" ;$/  - \1/p' "$bundle/presets.ttl")
[ -n "$uri" ] && [ "$(wc -l <<<"$programs")" = 9 ] ||
    die "cannot read the plug-in's URI and nine programs from $bundle"
fill() {
    python3 tools/package/package.py fill "$1" VERSION="$version" URI="$uri" YEARS="$years" \
        LV2_VERSION="$lv2Version" PROGRAMS="$programs" LINUX_PLUGIN="$linuxPluginText"
}
linuxPluginText=
[ -z "$linuxPlugin" ] || linuxPluginText="  $linuxPluginDir/Gyre.so        the same plug-in, with the same editor, for
                           Linux hosts that load the Windows version's kind
                           of plug-in natively: add $linuxPluginDir to the
                           folders such a host searches for plug-ins (its
                           settings name them), then let it rescan
"

stage=build/package
rm -rf "$stage" dist
mkdir -p "$stage" dist
debName=gyre_${version}_amd64.deb
zipName=Gyre-${version}-windows.zip

# --- The user's manual, one folder of pages for both packages. A manual
# that fails its checks (a picture missing, a broken link) does not ship.
say "building the manual"
manual=$stage/manual
manualVersion=$(/usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["version"])' \
                <docs/manual/facts.json)
[ "$manualVersion" = "$version" ] ||
    die "docs/manual/facts.json is of version $manualVersion; run tools/manual/make_pictures.sh build/native and commit"
tools/manual/build_manual.py docs/manual "$manual" >/dev/null ||
    die "building the manual failed"
tools/manual/check_manual.py "$manual" >/dev/null ||
    die "the manual fails its checks: tools/manual/check_manual.py $manual"

# --- The Debian package. dpkg-dev's tools want a source tree: debian/ with
# the control file and changelog, the package's root in debian/gyre.
say "making dist/$debName"
src=$stage/deb
root=$src/debian/gyre
doc=$root/usr/share/doc/gyre
install -d "$root/DEBIAN" "$root/usr/lib/lv2/Gyre.lv2" "$doc"
cp packaging/debian/control packaging/debian/changelog "$src/debian/"
# Plug-ins are loaded, not run: 0644, like every other file in the package.
find "$bundle" -maxdepth 1 -type f -print0 | sort -z |
    xargs -0 install -m 0644 -t "$root/usr/lib/lv2/Gyre.lv2"
if [ -n "$linuxPlugin" ]; then
    install -d "$root$linuxPluginDir"
    install -m 0644 "$linuxPlugin" "$root$linuxPluginDir/Gyre.so"
fi
fill packaging/linux/README >"$doc/README"
cp -r "$manual" "$doc/manual"
find "$doc/manual" -type f -exec chmod 0644 {} +
# Registered with doc-base, so that documentation browsers list it.
install -D -m 0644 packaging/debian/doc-base "$root/usr/share/doc-base/gyre-manual"
fill packaging/debian/copyright >"$doc/copyright"
gzip -9n <packaging/debian/changelog >"$doc/changelog.gz"
# A lintian tag kept on purpose goes there, with a comment saying why.
if [ -f packaging/debian/lintian-overrides ]; then
    install -D -m 0644 packaging/debian/lintian-overrides "$root/usr/share/lintian/overrides/gyre"
fi
(
    cd "$src"
    mapfile -t objects < <(find debian/gyre -name '*.so' | sort)
    dpkg-shlibdeps -Tdebian/gyre.substvars "${objects[@]}"
    dpkg-gencontrol -pgyre -Tdebian/gyre.substvars -Pdebian/gyre -fdebian/files
)
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "dist/$debName" >/dev/null

# --- The Windows zip: the tested DLLs as they are, and the install page
# with Windows line ends.
say "making dist/$zipName"
zipRoot=$stage/zip
install -d "$zipRoot/32-bit" "$zipRoot/64-bit"
install -m 0644 "$dll32" "$zipRoot/32-bit/Gyre.dll"
install -m 0644 "$dll64" "$zipRoot/64-bit/Gyre.dll"
fill packaging/windows/INSTALL.txt | sed 's/$/\r/' >"$zipRoot/INSTALL.txt"
cp -r "$manual" "$zipRoot/manual"
python3 tools/package/package.py zip "dist/$zipName" "$zipRoot" "$SOURCE_DATE_EPOCH"

(cd dist && sha256sum "$debName" "$zipName" >SHA256SUMS)
for f in "$debName" "$zipName"; do
    say "$(printf '%-28s %7d bytes' "$f" "$(stat -c %s "dist/$f")")"
done
