#!/usr/bin/env bash
# The test command: sets up what is missing, builds the six builds (the two
# DLLs; the native one under ASan and UBSan, the race detector's, the
# fuzzer's and the release build of the Linux plug-ins) and runs every test,
# the Windows ones under Wine on a virtual display, the fuzzer for a bounded
# time; then packages the tested builds into dist/ and checks the packages as
# users get them.
#
# On a fresh machine the waits overlap: the cross builds start as soon as
# their compilers are in, while the rest installs, and the package check's
# throw-away Debian root (mostly downloading) is made beside the native
# builds. Build logs that are not shown go to build/*.log.
#
# The 32-bit suite is not optional. Where 32-bit programs cannot be made to
# run at all, the command fails; GYRE_SKIP_32BIT=1 turns that into a loud
# skip for people on such machines (CI never sets it).
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# Where the time goes, for the README's table.
phase() { echo "test: $* at $((SECONDS / 60)) min $((SECONDS % 60)) s"; }

skip32=no
"$here/tools/setup.sh" --compilers || exit 1
mkdir -p "$here/build"
crossLog=$here/build/cross-build.log
"$here/tools/build.sh" x86_64 i686 >"$crossLog" 2>&1 &
crossPid=$!
setupStatus=0
"$here/tools/setup.sh" || setupStatus=$?
phase "set-up done"
crossStatus=0
wait $crossPid || crossStatus=$?
phase "cross builds done"
cat "$crossLog"
[ $crossStatus = 0 ] || { echo "test: the cross builds failed" >&2; exit 1; }
case $setupStatus in
    0) ;;
    3)
        if [ "${GYRE_SKIP_32BIT:-}" = 1 ]; then
            skip32=yes
        else
            cat >&2 <<'EOF'
test: 32-bit Windows programs cannot be made to run on this machine (see the
set-up's messages above), so the 32-bit plug-in, the primary build, would go
untested. What to do:
  - run the test command as root (or with sudo), so that the set-up can
    install qemu-user and register it with binfmt_misc;
  - on a container without binfmt_misc, run it on the host or in a VM;
  - to test the rest anyway, knowing the 32-bit suite is skipped:
        GYRE_SKIP_32BIT=1 tools/test.sh
EOF
            exit 1
        fi
        ;;
    *) exit 1 ;;
esac
"$here/tools/build.sh" release || exit 1
# The root needs the .deb's dependencies, so it waits for what ships; the
# package check makes it itself if this fails, and says why.
rootLog=$here/build/pkgroot.log
(
    "$here/tools/package.sh" &&
        "$here/tests/package/install_in_root.sh" --root-only "$here"/dist/gyre_*_amd64.deb
) >"$rootLog" 2>&1 &
rootPid=$!
"$here/tools/build.sh" native tsan fuzz || exit 1
phase "builds done"

export WINEPREFIX=$here/build/wineprefix
export WINEDEBUG=-all

# One display for the whole run: the GUI tests open real windows.
. "$here/tools/display.sh"

status=0
run() {
    echo "== $*"
    "$@" || status=1
}

run ctest --test-dir build/native --output-on-failure
run ctest --test-dir build/tsan --output-on-failure
run ctest --test-dir build/x86_64 --output-on-failure
if [ $skip32 = yes ]; then
    banner="!! i686: SKIPPED, 32-bit programs cannot run here and GYRE_SKIP_32BIT=1 is set; only the checks that need no Wine ran"
    echo "$banner"
    run ctest --test-dir build/i686 --output-on-failure -L static
else
    run ctest --test-dir build/i686 --output-on-failure
fi
run ctest --test-dir build/fuzz --output-on-failure
# The bundle that ships is the release build's, not the sanitized one: its
# own tests (the LV2 ones among them) run on it.
run ctest --test-dir build/release --output-on-failure
phase "tests done"
# Packaging and its checks: a minute once build/pkgroot is made.
wait $rootPid || { echo "test: making the Debian root failed:"; cat "$rootLog"; }
run timeout 1800 tests/package/package_tests.sh
phase "packages done"
if [ $status != 0 ] || [ $skip32 = yes ]; then
    echo "!! dist/ holds packages of builds that did not pass (or skipped) tests: not a release"
fi
[ $skip32 = yes ] && echo "$banner"

exit $status
