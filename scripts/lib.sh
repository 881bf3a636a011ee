# Shared steps of the build, test and demo scripts. Source it from the repository root.

# configure_and_build TREE [cmake options...]: build/TREE with Ninja; only the
# targets named in AX_BUILD_TARGETS when that is set.
configure_and_build() {
  local tree=$1
  shift
  if [ ! -f "build/$tree/build.ninja" ]; then
    cmake -S . -B "build/$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
  echo "== building $tree"
  local log="build/$tree/build.log"
  local targets=()
  [ -z "${AX_BUILD_TARGETS:-}" ] || targets=(--target ${AX_BUILD_TARGETS})
  if ! cmake --build "build/$tree" "${targets[@]}" -- -j"$(nproc)" >"$log" 2>&1; then
    cat "$log"
    return 1
  fi
  grep -E 'warning:' "$log" || true
}

# One Xvfb server for every Windows program of the run, unless a display is given.
start_xvfb() {
  if [ -n "${AX_KEEP_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then return; fi
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
  done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  AX_XVFB_PID=$!
  trap 'kill $AX_XVFB_PID 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

# The tests' Wine prefix, created once per checkout without Mono or Gecko.
prepare_wine_prefix() {
  export AX_WINEPREFIX="${AX_WINEPREFIX:-$PWD/build/wineprefix}"
  export WINEPREFIX="$AX_WINEPREFIX" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Without a sound card the wave and media devices play into ALSA's null
  # device, so that sound and music run as they would on a user's machine.
  if [ ! -e /dev/snd/controlC0 ] && [ -z "${ALSA_CONFIG_PATH:-}" ] && [ -f /usr/share/alsa/alsa.conf ]; then
    mkdir -p build
    printf 'pcm.!default { type null }\n' >build/alsa-null.conf
    export ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$PWD/build/alsa-null.conf"
  fi
  if [ ! -f "$AX_WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
}
