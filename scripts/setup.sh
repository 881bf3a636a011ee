#!/usr/bin/env bash
# Makes a fresh Debian 12 machine ready to build and test AX Engine.
# Idempotent: every step checks whether its work is already done.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libjpeg62-turbo-dev libmpg123-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libcairo2-dev pkg-config libtomlplusplus-dev libcli11-dev
  mingw-w64 g++-mingw-w64-i686 libz-mingw-w64-dev
  wine wine32 xvfb x11-utils xauth dpkg-dev imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
  need_update=1
fi
# Source packages are needed for the cross-built libjpeg-turbo. The entries
# are derived from the machine's own binary sources (the same URIs, suites,
# components and keyring) with the deb-src type.
src_stanzas=/etc/apt/sources.list.d/axengine-src.sources
src_lines=/etc/apt/sources.list.d/axengine-src.list
if [ ! -s "$src_stanzas" ] && [ ! -s "$src_lines" ]; then
  stanzas=$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # Paragraph mode: one deb822 stanza a record, comment lines dropped.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           { gsub(/(^|\n)#[^\n]*/, "") }
           /(^|\n)Types:([^\n]* )?deb( |\n|$)/ && !/(^|\n)Enabled: *no/ {
             sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
    done
  )
  lines=$(for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] && sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f"
          done; true)
  if [ -z "$stanzas" ] && [ -z "$lines" ]; then
    echo "setup: no apt sources of type deb to derive a source entry from" >&2
    exit 1
  fi
  [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | $sudo_cmd tee "$src_stanzas" >/dev/null
  [ -z "$lines" ] || printf '%s\n' "$lines" | $sudo_cmd tee "$src_lines" >/dev/null
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  # Some third-party lists on these machines are unreachable; apt reports and skips them.
  $sudo_cmd apt-get update -qq || true
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# libjpeg-turbo for 32-bit Windows, built statically from Debian's source package.
jpeg_prefix="$deps/jpeg-mingw"
if [ ! -f "$jpeg_prefix/lib/libjpeg.a" ]; then
  mkdir -p "$deps/src"
  (cd "$deps/src" && [ -d libjpeg-turbo-*/ ] 2>/dev/null || apt-get source -qq --download-only libjpeg-turbo >/dev/null 2>&1 || true)
  (cd "$deps/src" && ls -d libjpeg-turbo-*/ >/dev/null 2>&1 || dpkg-source -x --no-check libjpeg-turbo_*.dsc >/dev/null)
  src=$(ls -d "$deps"/src/libjpeg-turbo-*/ | head -n 1)
  cmake -S "$src" -B "$deps/jpeg-build" -G Ninja \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86 \
    -DCMAKE_C_COMPILER=i686-w64-mingw32-gcc -DCMAKE_RC_COMPILER=i686-w64-mingw32-windres \
    -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_PREFIX="$jpeg_prefix" >/dev/null
  cmake --build "$deps/jpeg-build" >/dev/null
  cmake --install "$deps/jpeg-build" >/dev/null
fi

# libmpg123 for 32-bit Windows, built statically from Debian's mpg123 source
# package (only the decoding library; no output modules, no network).
mpg123_prefix="$deps/mpg123-mingw"
if [ ! -f "$mpg123_prefix/lib/libmpg123.a" ]; then
  mkdir -p "$deps/src"
  (cd "$deps/src" && ls -d mpg123-*/ >/dev/null 2>&1 || apt-get source -qq --download-only mpg123 >/dev/null 2>&1 || true)
  (cd "$deps/src" && ls -d mpg123-*/ >/dev/null 2>&1 || dpkg-source -x --no-check mpg123_*.dsc >/dev/null)
  src=$(ls -d "$deps"/src/mpg123-*/ | head -n 1)
  mkdir -p "$deps/mpg123-build"
  (cd "$deps/mpg123-build" &&
    "$src/configure" --host=i686-w64-mingw32 --enable-static --disable-shared --with-cpu=generic_fpu \
      --disable-modules --enable-network=no --with-audio=dummy --with-default-audio=dummy >/dev/null &&
    make -j"$(nproc)" src/libmpg123/libmpg123.la >/dev/null)
  mkdir -p "$mpg123_prefix/lib" "$mpg123_prefix/include"
  cp "$deps/mpg123-build/src/libmpg123/.libs/libmpg123.a" "$mpg123_prefix/lib/"
  cp "$deps/mpg123-build/src/libmpg123/mpg123.h" "$src/src/libmpg123/fmt123.h" "$mpg123_prefix/include/"
fi

# A private include folder for the cross build: only the header-only libraries it may use.
cross_inc="$deps/cross-include"
if [ ! -d "$cross_inc/toml++" ] || [ ! -d "$cross_inc/CLI" ]; then
  mkdir -p "$cross_inc"
  cp -r /usr/include/toml++ /usr/include/CLI "$cross_inc/"
fi

echo "setup: ready"
