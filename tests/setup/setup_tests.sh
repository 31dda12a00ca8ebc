#!/usr/bin/env bash
# The set-up's 32-bit path, replayed where it cannot disturb the machine: in
# a user namespace with a binfmt_misc of its own (kernels from 6.7), the
# kernel refuses 32-bit programs as on a machine nobody has set up yet.
#   setup_tests.sh SCRATCH_DIR
# Exit 77 (skipped) where such a namespace cannot be made.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=${1:?scratch directory}
rm -rf "$scratch"
mkdir -p "$scratch"

isolated() {
    unshare --user --map-root-user --mount bash -c \
        'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc || exit 77; eval "$1"' _ "$1"
}
isolated true 2>/dev/null
if [ $? -ne 0 ]; then
    echo "SKIP: no user namespace with its own binfmt_misc here"
    exit 77
fi
failures=0
check() {   # check NAME CONDITION...
    local name=$1; shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

# Registration: refused, registered, left alone the second time, and a
# foreign interpreter under our entry's name replaced.
log=$(isolated '
    b=/proc/sys/fs/binfmt_misc
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 && echo native
    "'"$here"'/tools/setup-32bit.sh" --no-install || echo first-failed
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 && echo runs-after-first
    before=$(cat $b/qemu-i386)
    second=$("'"$here"'/tools/setup-32bit.sh" --no-install 2>&1) || echo second-failed
    [ -z "$second" ] && [ "$(cat $b/qemu-i386)" = "$before" ] && echo second-unchanged
    echo -1 > $b/qemu-i386
    printf "%s" ":qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/bin/false:" > $b/register
    "'"$here"'/tools/setup-32bit.sh" --no-install >/dev/null || echo third-failed
    grep -qx "interpreter /usr/bin/qemu-i386" $b/qemu-i386 && grep -qx "flags: F" $b/qemu-i386 &&
        echo foreign-replaced
' 2>&1)
echo "$log" | sed 's/^/  | /'
if echo "$log" | grep -qx native; then
    echo "SKIP: this kernel runs 32-bit programs itself; nothing to register"
    exit 77
fi
has() { echo "$log" | grep -qx "$1"; }
check "a refusing kernel runs 32-bit programs after the first run" has runs-after-first
check "the second run changes nothing and says nothing" has second-unchanged
check "an entry naming another interpreter is replaced" has foreign-replaced
check "no run failed" eval '! echo "$log" | grep -q failed'

# A prefix made while 32-bit programs were refused is recognised and made
# again; a sound prefix is left as it is.
export WINEPREFIX=$scratch/prefix
isolated "\"$here/tools/wine-prefix.sh\"" >/dev/null 2>&1
check "the prefix made while refused lacks its 32-bit DLLs" \
    test ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll"
check "32-bit programs fail in that prefix" eval '! "$here/tools/can-run-32bit.sh"'
repair=$("$here/tools/wine-prefix.sh" --need32 2>&1)
echo "$repair" | sed 's/^/  | /'
check "the set-up says it makes the prefix again" eval 'echo "$repair" | grep -q "no 32-bit system DLLs"'
check "32-bit programs start in the repaired prefix" "$here/tools/can-run-32bit.sh" --verbose
touch "$WINEPREFIX/kept"
again=$("$here/tools/wine-prefix.sh" --need32 2>&1)
check "a sound prefix is kept on the next run" test -f "$WINEPREFIX/kept" -a -z "$again"

WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1
rm -rf "$scratch"
exit $((failures > 0))
