#!/usr/bin/env bash
# CPU time per frame of the runtime playing a 400 x 400 character at 24
# frames a second, in the layered and in the colour-key mode, under Wine in
# Xvfb, against the platform's floor measured in the same run: frame_floor,
# a minimal program that publishes a ready frame the same way at the same
# rate. Three characters: animated (every frame changes), still (stopped on
# its first frame) and moving (still, bouncing across the desktop, movement
# mode 3). The figures come from each process's own CPU accounting over the
# measured seconds: the scheduler's run time of each of its threads where
# /proc has it (to the microsecond), else utime and stime (in steps of 10 ms,
# coarse for a still character over a few seconds). Last,
# the floor program measures what the platform itself spends on a region
# that changes every frame, on a window that moves every 40 ms, and on the
# two timers a still character's window keeps.
# Usage: bench/frame_cpu_bench.sh [seconds to measure, default 12]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-12}
fps=24

source scripts/lib.sh
AX_BUILD_TARGETS="frame_cpu_movie axpack" configure_and_build bench -DCMAKE_BUILD_TYPE=Release -DAX_BENCH=ON
configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
start_xvfb
prepare_wine_prefix
wine regsvr32 /s build/win32/player/com/Flash.ocx

work=build/bench/frame_cpu
mkdir -p "$work"
build/bench/bench/frame_cpu_movie "$work/animated.swf"
build/bench/bench/frame_cpu_movie "$work/still.swf" still

# CPU milliseconds the process has used so far.
cpu_ms() {
  if compgen -G "/proc/$1/task/*/sched" >/dev/null; then
    # A thread that ended since the list was made is left out.
    awk '/^se.sum_exec_runtime/ { ms += $3 } END { printf "%.3f\n", ms }' /proc/"$1"/task/*/sched 2>/dev/null || true
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) * 1000 / hz }' "/proc/$1/stat"
  fi
}

# Runs a Windows program for the measured seconds after a start-up of 3 and
# writes its CPU milliseconds per frame (at 24 frames a second) to $work/NAME.ms.
measure() {
  local name=$1 image=$2
  shift 2
  # wine becomes the program itself, so its process id is the program's.
  wine "$@" &
  local pid=$!
  sleep 3
  local before after
  before=$(cpu_ms "$pid")
  sleep "$seconds"
  after=$(cpu_ms "$pid")
  wine taskkill /im "$image" >/dev/null 2>&1 || true
  wait "$pid" || true
  awk -v a="$after" -v b="$before" -v s="$seconds" -v fps=$fps -v n="$name" \
    'BEGIN { t = a - b; ms = t / (s * fps); printf "%-26s %7.3f s CPU %6.3f ms per frame\n", n, t / 1000, ms; print ms > "/dev/stderr" }' \
    2>"$work/$name.ms"
}

runtime() {
  local name=$1 layered=$2 movie=$3 movement=$4
  cat >"$work/$name.toml" <<TOML
movie = "$movie.swf"
[settings]
InstanceName = "AxFrameBench$name"
OpaqueWindow = 0
Borderless = 1
UseLayeredWindow = $layered
HorizontalAlignment = 2
VerticalAlignment = 2
MovementMode = $movement
BounceSpeed = 4
TOML
  build/bench/tools/axpack/axpack build "$work/$name.toml" -o "$work/$name.exe" --runtime build/win32/src/axengine.exe >/dev/null
  measure "$name" "$name.exe" "$work/$name.exe"
}

ratio() { awk -v m="$(cat "$work/$2.ms")" -v b="$(cat "$work/$3.ms")" -v l="$1" 'BEGIN { if (b > 0) printf "%-36s %.2f\n", l, m / b }'; }

for mode in layered colourkey; do
  layered=$([ "$mode" = layered ] && echo 1 || echo 0)
  measure "floor-$mode" frame_floor.exe build/win32/bench/floor/frame_floor.exe "$mode"
  runtime "animated-$mode" "$layered" animated 0
  runtime "still-$mode" "$layered" still 0
  runtime "moving-$mode" "$layered" still 3
done
# The platform's own cost of what the characters do beyond the floor: a
# region that changes with every frame, a window moved every 40 ms, and the
# window's two timers ticking while nothing else happens.
measure "floor-colourkey-changing" frame_floor.exe build/win32/bench/floor/frame_floor.exe colourkey changing
for mode in layered colourkey; do
  measure "floor-$mode-moving" frame_floor.exe build/win32/bench/floor/frame_floor.exe "$mode" moving
done
measure "floor-waiting" frame_floor.exe build/win32/bench/floor/frame_floor.exe layered waiting
echo "runtime CPU per frame / floor's (targets: animated 1.2 layered, 1.5 colour key; still 0.1; moving 0.5):"
for mode in layered colourkey; do
  for kind in animated still moving; do ratio "$kind $mode / floor $mode" "$kind-$mode" "floor-$mode"; done
done
echo "the platform alone, for comparison / the same floor:"
ratio "changing region colourkey / floor" floor-colourkey-changing floor-colourkey
for mode in layered colourkey; do ratio "moving window $mode / floor" "floor-$mode-moving" "floor-$mode"; done
for mode in layered colourkey; do ratio "timers of a still window / floor $mode" floor-waiting "floor-$mode"; done
