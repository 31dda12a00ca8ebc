#!/bin/bash
# pictures_are_current.sh TOOL SOURCE_DIR: regenerates the manual's facts and
# pictures with TOOL (gyre-manual-pictures) into a folder of its own and
# names every committed file under SOURCE_DIR/docs/manual that differs, is
# missing, or is no longer made.
set -uo pipefail
tool=$1
source=$2
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
if ! "$tool" "$fresh" >/dev/null; then
    echo "gyre-manual-pictures failed" >&2
    exit 1
fi
committed=$source/docs/manual
stale=()
while IFS= read -r file; do
    if [ ! -f "$committed/$file" ]; then
        stale+=("docs/manual/$file (missing)")
    elif ! cmp -s "$fresh/$file" "$committed/$file"; then
        stale+=("docs/manual/$file (differs)")
    fi
done < <(cd "$fresh" && find . -type f | sed 's|^\./||' | sort)
if [ -d "$committed/pictures" ]; then
    while IFS= read -r file; do
        [ -f "$fresh/$file" ] || stale+=("docs/manual/$file (no longer made)")
    done < <(cd "$committed" && find pictures -type f | sort)
fi
if [ ${#stale[@]} -gt 0 ]; then
    printf '%s\n' "${stale[@]}"
    echo "run tools/manual/make_pictures.sh build/native and commit"
    exit 1
fi
echo "docs/manual: facts.json and $(cd "$fresh" && find pictures -type f | wc -l) pictures are current"
