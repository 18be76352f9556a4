#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, ASan and UBSan, and runs
# each for a while (FUZZ_SECONDS, default 180) from the committed seeds.
# Usage: tools/fuzz.sh [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "clang++ is needed (apt-get install clang libclang-rt-14-dev)"; exit 1; }
seconds=${FUZZ_SECONDS:-180}
CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config_load container_probe container_decrypt names)
for t in "${targets[@]}"; do
  corpus="build/fuzz/corpus/$t"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${t%%_*}"
  echo "== $t for ${seconds}s"
  build/fuzz/fuzz_$t "$corpus" "$seeds" -max_total_time="$seconds" -max_len=70000 -timeout=10 2>&1 | tail -n 4
done
