#!/usr/bin/env bash
# The native axpack and axpack.exe (under Wine) build the same project; each
# verifies and lists what the other built.
# Usage: cross_check.sh NATIVE_AXPACK WINDOWS_AXPACK_EXE
# Exits 77 (skipped) when the Windows program has not been built.
set -euo pipefail
native=$(realpath "$1")
windows=$(realpath -m "$2")
wine_run="$(cd "$(dirname "$0")/../../.." && pwd)/scripts/wine-run.sh"
if [ ! -f "$windows" ]; then
  echo "no $windows: build the Windows tree first"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p proj/images
printf 'FWS\006\040\000\000\000' > proj/movie.swf
seq 1 40000 > proj/images/big.txt
printf 'short' > proj/notes.txt
head -c 4096 /dev/zero > runtime.exe
cat > proj/project.toml <<'TOML'
movie = "movie.swf"
[settings]
WindowCaption = "Cross-check"
ExtraMenuLines = ["About", "", "Quit"]
password = "pw"
[[files]]
path = "images/big.txt"
tag = "images/big"
[[files]]
path = "notes.txt"
tag = ":InMemoryFile:"
TOML

# Relative paths: Wine starts the program in this folder.
"$native" build proj/project.toml -o native.exe --runtime runtime.exe
"$wine_run" "$windows" build proj/project.toml -o windows.exe --runtime runtime.exe
"$native" verify windows.exe
"$wine_run" "$windows" verify native.exe
"$native" list native.exe > native.txt
"$native" list windows.exe > windows.txt
diff native.txt windows.txt
"$wine_run" "$windows" extract native.exe -d unpacked
"$native" build unpacked/project.toml -o rebuilt.exe --runtime runtime.exe
"$native" list rebuilt.exe | diff native.txt -
# Same inputs, same bytes (both trees use Debian's zlib of the same release).
cmp native.exe windows.exe
echo "cross-check passed"
