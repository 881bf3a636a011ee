#!/usr/bin/env bash
# Robustness check against SWF files made by others: fetches a few public npm
# packages that ship SWF files, and has swfdump parse each one and render its
# first frame. Fails when any file gives an error or a crash.
#
#   player/tests/check_real_swf.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build=${1:?usage: check_real_swf.sh BUILD_DIR [WORK_DIR]}
build=$(realpath "$build")
swfdump="$build/tools/swfdump/swfdump"
work=${2:-$(mktemp -d)}
mkdir -p "$work"
cd "$work"
# AS2 (soundmanager2, swfobject) and AS3 (the others) players and helpers.
packages=(soundmanager2@2.97.20170602 swfobject@2.2.1 zeroclipboard@2.3.0 jplayer@2.9.2 videojs-swf@5.4.2 mediaelement@2.23.5)
for p in "${packages[@]}"; do
    [ -n "$(ls "${p%@*}"-*.tgz 2>/dev/null)" ] || npm pack --silent "$p" > /dev/null
done
status=0
count=0
for tgz in *.tgz; do
    dir="x/${tgz%.tgz}"
    mkdir -p "$dir"
    tar xzf "$tgz" -C "$dir"
done
while IFS= read -r swf; do
    count=$((count + 1))
    echo "== ${swf#x/}"
    if ! "$swfdump" "$swf" --quiet --png "$work/$(basename "$swf").png"; then
        echo "FAILED: $swf"
        status=1
    fi
done < <(find x -name '*.swf' | sort)
echo "$count files checked"
exit $status
