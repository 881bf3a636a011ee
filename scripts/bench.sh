#!/usr/bin/env bash
# Builds the native benchmarks in release mode and runs them; each prints its
# ratio against a baseline measured in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
source scripts/lib.sh
configure_and_build bench -DCMAKE_BUILD_TYPE=Release -DAX_BENCH=ON
for b in $(find build/bench -name '*_bench' -type f -executable | sort); do
  echo "== $(basename "$b")"
  "$b" --benchmark_color=false
done
