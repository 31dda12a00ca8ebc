#!/usr/bin/env bash
# Makes this machine execute 32-bit x86 programs, which 32-bit Wine needs.
# Some kernels refuse them outright ("Exec format error"); binfmt_misc can
# still hand them to qemu's user-mode i386 emulator, and 32-bit Wine then runs
# unchanged. Nothing happens where 32-bit programs already run.
#
#   tools/setup-32bit.sh [--no-install] [--binfmt DIR]
#
# --no-install  never touches packages (for a caller that has installed them,
#               or a test inside a user namespace where apt cannot run)
# --binfmt DIR  the binfmt_misc mount to register in (default: the machine's)
#
# Safe to run again: a registration that already names our emulator is left
# as it is; one that names another interpreter is replaced. Exit status 0 when
# 32-bit programs run afterwards, 1 when they cannot be made to.
set -euo pipefail

install=yes
binfmt=/proc/sys/fs/binfmt_misc
while [ $# -gt 0 ]; do
    case $1 in
        --no-install) install=no ;;
        --binfmt) binfmt=$2; shift ;;
        *) echo "setup-32bit: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done

emulator=/usr/bin/qemu-i386
entry=$binfmt/qemu-i386
# 32-bit little-endian ELF executables and shared objects for the i386.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# Older emulators ignore MAP_FIXED_NOREPLACE, which turns every Wine start
# into a minute of address-space probing.
minimumMajor=10

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

say() { echo "setup-32bit: $*"; }

# The 32-bit dynamic loader is itself a 32-bit program: starting it is the
# real test, where asking the Wine wrapper for its version is not.
runs32() { /lib/ld-linux.so.2 --version >/dev/null 2>&1; }

emulatorMajor() {
    [ -x "$emulator" ] || { echo 0; return; }
    "$emulator" --version 2>/dev/null | sed -n '1s/.*version \([0-9]*\).*/\1/p' | grep . || echo 0
}

# The first URI of the machine's own Debian archive entry, from a deb822
# file or a one-line list: the backports suite is added from the same
# registry the machine already uses, never from an address of ours.
debianArchive() {
    local codename=$1 uri
    uri=$(awk -v s="$codename" '
        FNR == 1 || /^[[:space:]]*$/ { hit = 0; uri = "" }
        /^URIs:/ { uri = $2 }
        /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == s) hit = 1 }
        hit && uri != "" { print uri; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null) || true
    if [ -z "$uri" ]; then
        uri=$(awk -v s="$codename" '
            $1 == "deb" {
                i = 2
                if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                if ($(i + 1) == s) { print $i; exit }
            }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null) || true
    fi
    [ -n "$uri" ] && echo "$uri"
}

installEmulator() {
    [ "$(emulatorMajor)" -ge "$minimumMajor" ] && return 0
    if [ "$install" = no ]; then
        say "qemu-user $minimumMajor or later is not installed"
        return 1
    fi
    local codename suite target=()
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    suite=$codename-backports
    if [ -n "$codename" ] && ! grep -rqs -E "^[^#]*(^|[[:space:]])$suite([[:space:]]|$)" \
            /etc/apt/sources.list /etc/apt/sources.list.d/; then
        local archive
        if ! archive=$(debianArchive "$codename"); then
            say "found no Debian archive entry for $codename in the apt sources"
            return 1
        fi
        say "adding the $suite suite from $archive"
        printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
            "$archive" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg |
            $sudo tee "/etc/apt/sources.list.d/$suite.sources" >/dev/null
    fi
    $sudo apt-get update -q
    # Where the release itself carries a new enough emulator, take that one.
    # (Read whole first: grep -q leaving early would fail the pipe.)
    local policy
    policy=$(apt-cache policy qemu-user)
    grep -q "$suite" <<<"$policy" && target=(-t "$suite")
    say "installing qemu-user ${target[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
        "${target[@]}" qemu-user
    [ "$(emulatorMajor)" -ge "$minimumMajor" ] || {
        say "qemu-user $(emulatorMajor) is too old; version $minimumMajor or later is needed"
        return 1
    }
}

register() {
    if ! mountpoint -q "$binfmt"; then
        $sudo mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || {
            say "binfmt_misc cannot be mounted at $binfmt, so no emulator can run 32-bit programs"
            return 1
        }
    fi
    if [ -f "$entry" ]; then
        if grep -qx "interpreter $emulator" "$entry" && grep -qx 'flags: F' "$entry" &&
           grep -qx enabled "$entry"; then
            return 0
        fi
        say "replacing the i386 handler ($(sed -n 's/^interpreter //p' "$entry"))"
        echo -1 | $sudo tee "$entry" >/dev/null
    fi
    # F: the kernel opens the emulator once, now, so it also serves programs
    # started in other mount namespaces and chroots.
    say "registering $emulator for 32-bit programs"
    printf '%s' ":qemu-i386:M::$magic:$mask:$emulator:F" | $sudo tee "$binfmt/register" >/dev/null
}

if [ ! -e /lib/ld-linux.so.2 ]; then
    say "the 32-bit C library (libc6:i386) is missing; install the 32-bit Wine packages first"
    exit 1
fi
# Running 32-bit programs without an entry of ours: the kernel does it itself.
# With one, it may name an older or foreign emulator, which is put right.
if [ ! -f "$entry" ]; then
    runs32 && exit 0
    say "this kernel refuses 32-bit programs; handing them to qemu's user-mode emulator"
fi
installEmulator || exit 1
register || exit 1
if ! runs32; then
    say "32-bit programs still do not start after registering $emulator"
    exit 1
fi
