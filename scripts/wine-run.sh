#!/usr/bin/env bash
# Runs a Windows program under the tests' Wine prefix, quietly and without
# the Mono/Gecko installers. DISPLAY comes from the caller (scripts/test.sh
# starts one Xvfb server for the whole run).
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${AX_WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win32
exec wine "$@"
