#!/usr/bin/env bash
# Builds both trees and runs every test: native (with AddressSanitizer and
# UBSan), then the Windows programs under Wine inside one Xvfb server, then a
# short smoke run of each fuzzer. Installs what is missing first.
# Usage: scripts/test.sh [ctest arguments, e.g. -R unit_session]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
source scripts/lib.sh

configure_and_build native-asan -DAX_SANITIZE=ON
configure_and_build win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
CC=clang CXX=clang++ AX_BUILD_TARGETS="session_fuzz session_seeds swf_fuzz swf_seeds fs_command_fuzz fs_command_seeds registry_spec_fuzz escaped_text_fuzz path_macros_fuzz copy_data_fuzz uninstall_list_fuzz bitmap_fuzz skin_file_fuzz skin_file_seeds skin_picture_fuzz skin_picture_seeds plugin_list_fuzz kwirks_ini_fuzz" \
  configure_and_build fuzz -DAX_FUZZ=ON

start_xvfb
prepare_wine_prefix

status=0
echo "== native tests"
(cd build/native-asan && ctest --output-on-failure -j2 "$@") || status=1
echo "== Windows tests under Wine"
(cd build/win32 && ctest --output-on-failure -j2 "$@") || status=1
if [ $# -eq 0 ]; then
  echo "== fuzz smoke runs"
  for fuzzer in $(find build/fuzz -name '*_fuzz' -type f -executable | sort); do
    corpus=$(mktemp -d)
    seeds="${fuzzer%_fuzz}_seeds"
    if [ -x "$seeds" ]; then "$seeds" "$corpus"; fi
    "$fuzzer" -max_total_time=10 -print_final_stats=0 "$corpus" >/dev/null 2>build/fuzz/"$(basename "$fuzzer")".log \
      && echo "$(basename "$fuzzer"): no finding in 10 s" \
      || { echo "$(basename "$fuzzer"): FAILED, see build/fuzz/$(basename "$fuzzer").log"; status=1; }
    rm -rf "$corpus"
  done
fi
exit $status
