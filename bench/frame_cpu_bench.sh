#!/usr/bin/env bash
# CPU time per frame of the runtime playing a 400 x 400 character at 24
# frames a second, in the layered and in the colour-key mode, under Wine in
# Xvfb. The figures come from the process's own CPU accounting (utime and
# stime in /proc) over a few hundred frames.
# Usage: bench/frame_cpu_bench.sh [seconds to measure, default 12]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-12}
fps=24

source scripts/lib.sh
configure_and_build bench -DCMAKE_BUILD_TYPE=Release -DAX_BENCH=ON
configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
start_xvfb
prepare_wine_prefix
wine regsvr32 /s build/win32/player/com/Flash.ocx

work=build/bench/frame_cpu
mkdir -p "$work"
build/bench/bench/frame_cpu_movie "$work/character.swf"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {
  local mode=$1 layered=$2
  cat >"$work/$mode.toml" <<TOML
movie = "character.swf"
[settings]
InstanceName = "AxFrameBench$mode"
OpaqueWindow = 0
Borderless = 1
UseLayeredWindow = $layered
HorizontalAlignment = 2
VerticalAlignment = 2
TOML
  build/bench/tools/axpack/axpack build "$work/$mode.toml" -o "$work/$mode.exe" --runtime build/win32/src/axengine.exe >/dev/null
  # wine becomes the program itself, so its process id is the runtime's.
  wine "$work/$mode.exe" &
  local pid=$!
  sleep 3
  local before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  wine taskkill /im "$mode.exe" >/dev/null 2>&1 || true
  wait "$pid" || true
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v fps=$fps -v m="$mode" \
    'BEGIN { f = s * fps; ms = t / hz * 1000 / f; printf "%-11s %5d frames %7.2f s CPU %6.2f ms CPU per frame\n", m, f, t / hz, ms; print ms > "/dev/stderr" }' \
    2>"$work/$mode.ms"
}

measure layered 1
measure colourkey 0
awk -v l="$(cat "$work/layered.ms")" -v c="$(cat "$work/colourkey.ms")" \
  'BEGIN { if (l > 0) printf "colour-key / layered CPU per frame: %.2f\n", c / l }'
