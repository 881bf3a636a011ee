#!/usr/bin/env bash
# The main job: builds everything, packs the example desktop character with
# axpack and runs it under Wine. With a display it runs there until you close
# it; without one it runs inside Xvfb, saves a screenshot of the desktop to
# out/demo.png and ends by itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
source scripts/lib.sh
configure_and_build native-asan -DAX_SANITIZE=ON
configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"

mkdir -p out/demo
cp examples/character/project.toml build/native-asan/examples/character/character.swf out/demo/
build/native-asan/tools/axpack/axpack build out/demo/project.toml -o out/demo/character.exe \
  --runtime build/win32/src/axengine.exe

own_display=0
if [ -z "${DISPLAY:-}" ] || [ -n "${CI:-}" ]; then
  own_display=1
  start_xvfb
  # A coloured desktop behind the character, so that every pixel it does not
  # paint shows the desktop (the bare Xvfb root always reads as black).
  xmessage -geometry 1024x768+0+0 -bg '#3a6ea5' -fg '#3a6ea5' -buttons '' ' ' 2>/dev/null &
  backdrop=$!
  sleep 1
fi
prepare_wine_prefix
wine regsvr32 /s build/win32/player/com/Flash.ocx

if [ $own_display -eq 0 ]; then
  echo "== running the character on $DISPLAY; close it from its window menu or with Alt+F4"
  wine out/demo/character.exe
  exit 0
fi

wine out/demo/character.exe &
runtime=$!
sleep "${AX_DEMO_SECONDS:-6}"
import -window root out/demo.png
# A polite close: the runtime cleans up its files as a user's close would.
wine taskkill /im character.exe >/dev/null 2>&1 || true
wait $runtime || true
kill $backdrop 2>/dev/null || true
echo "== screenshot of the desktop with the character: out/demo.png"
