#!/usr/bin/env bash
# The import scan and the in-memory file reads, under Wine with the real
# Flash.ocx loaded; prints both ratios.
# Usage: bench/system_calls_bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
prepare_wine_prefix
scripts/wine-run.sh build/win32/system_calls_bench.exe build/win32/player/com/Flash.ocx
