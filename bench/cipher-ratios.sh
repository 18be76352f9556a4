#!/usr/bin/env bash
# CBC throughput of the hardware path beside OpenSSL EVP aes-256-cbc, as
# ratios: repetitions interleaved at random, so that both sides meet the same
# moments of a busy machine; medians compared. The table path's own rate too.
#   bench/cipher-ratios.sh [repetitions, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build/native --target crypto_bench >/dev/null
reps=${1:-10}
build/native/bench/crypto_bench --benchmark_filter='Cbc' --benchmark_repetitions="$reps" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null |
awk -F, '
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    rate[name] = $6 / 1e6   # bytes_per_second, in MB/s
  }
  END {
    printf "| measure | Vaultkeep | OpenSSL | ratio |\n|---|---|---|---|\n"
    printf "| CBC encryption, 64 KiB | %.0f MB/s | %.0f MB/s | %.2f |\n", rate["BM_RijndaelCbc/0/1"], rate["BM_OpenSslCbc/0"], rate["BM_RijndaelCbc/0/1"] / rate["BM_OpenSslCbc/0"]
    printf "| CBC decryption, 64 KiB | %.0f MB/s | %.0f MB/s | %.2f |\n", rate["BM_RijndaelCbc/1/1"], rate["BM_OpenSslCbc/1"], rate["BM_RijndaelCbc/1/1"] / rate["BM_OpenSslCbc/1"]
    printf "| CBC encryption, table path | %.0f MB/s | | |\n", rate["BM_RijndaelCbc/0/0"]
  }'
