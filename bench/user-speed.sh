#!/usr/bin/env bash
# What users of the command line feel, each paired with a reference in one run
# (the best of three, of nine for the runs of a few milliseconds; files in the
# page cache on a tmpfs):
#   - one 1 000-byte file through `vaultkeep encrypt`, beside `openssl enc`;
#   - 200 files of 100 bytes (scrambled names off), beside `7z a -mx=0`;
#   - files of 512 MiB and 1 GiB: time beside `openssl enc`, and peak memory.
#   bench/user-speed.sh
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in 7z:p7zip-full /usr/bin/time:time openssl:openssl; do
  command -v "${tool%%:*}" >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${tool#*:}" >/dev/null
done
cmake --build build/native --target vaultkeep make_vault >/dev/null

dir=/dev/shm/vk-user-speed
rm -rf "$dir"
mkdir -p "$dir"
trap 'rm -rf "$dir"' EXIT
figures="--volume-serial 1234-ABCD --sectors-per-cluster 8 --clusters 424242"
key=$(printf '%064x' 7)
iv=$(printf '%032x' 9)
# The command line on the bench vault, as a script of its own so that
# /usr/bin/time can measure the process.
cat >"$dir/vk" <<EOS
#!/bin/sh
printf 'bench123\\n' | exec $PWD/build/native/cli/vaultkeep --password-stdin --drive "$dir/drive" $figures "\$@"
EOS
chmod +x "$dir/vk"
# Timed without that script: the shell and the pipe it starts would be
# counted against the program, and the references run bare.
vk() { "$PWD/build/native/cli/vaultkeep" --password-stdin --drive "$dir/drive" $figures "$@" <<<bench123; }

source bench/timing.sh
# Peak resident memory in MiB of one run.
peak_mib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'; }
row() { awk -v n="$1" -v a="$2" -v r="$3" -v b="$4" -v g="$5" \
  'BEGIN{printf "| %s | %.4f s | %s %.4f s | %.2f | %s |\n", n, a, r, b, a / b, g}'; }

mkdir -p "$dir/drive" "$dir/small"
build/native/bench/make_vault "$dir/drive" bench123 0
head -c 1000 /dev/urandom >"$dir/one.bin"
for i in $(seq 200); do head -c 100 /dev/urandom >"$dir/small/f$i.txt"; done

# Runs of a few milliseconds meet every hiccup of the machine: the best of
# nine, taken in turns with the reference, so that both see the same moments.
one_vk=9 one_ssl=9 small_vk=9 small_7z=9
lesser() { awk -v a="$1" -v b="$2" 'BEGIN{print (a < b) ? a : b}'; }
for _ in 1 2 3; do
  one_vk=$(lesser "$one_vk" "$(best_of_3 'cp "$dir/one.bin" "$dir/drive/one.txt"' vk encrypt "$dir/drive/one.txt")")
  one_ssl=$(lesser "$one_ssl" "$(best_of_3 'rm -f "$dir/one.enc"' openssl enc -aes-256-cbc -nosalt -K "$key" -iv "$iv" -in "$dir/one.bin" -out "$dir/one.enc")")
  small_vk=$(lesser "$small_vk" "$(best_of_3 'rm -rf "$dir/drive/small"; cp -r "$dir/small" "$dir/drive/small"' vk encrypt "$dir/drive/small")")
  small_7z=$(lesser "$small_7z" "$(best_of_3 'rm -f "$dir/small.7z"' 7z a -mx=0 "$dir/small.7z" "$dir/small")")
done

echo "| measure | Vaultkeep | reference | ratio | goal |"
echo "|---|---|---|---|---|"
row "one 1 000-byte file, whole process" "$one_vk" "openssl enc" "$one_ssl" "≤ 2"
row "200 files of 100 bytes, scrambled names off" "$small_vk" "7z a -mx=0" "$small_7z" "≤ 1"
for mib in 512 1024; do
  head -c $((mib << 20)) /dev/urandom >"$dir/big.bin"
  big_vk=$(best_of_3 'rm -f "$dir/drive/big.bin"; cp "$dir/big.bin" "$dir/drive/big.bin"' vk encrypt "$dir/drive/big.bin")
  big_ssl=$(best_of_3 'rm -f "$dir/big.enc"' openssl enc -aes-256-cbc -nosalt -K "$key" -iv "$iv" -in "$dir/big.bin" -out "$dir/big.enc")
  row "$mib MiB file, whole process" "$big_vk" "openssl enc" "$big_ssl" "≤ 1.05"
  rm -f "$dir/drive/big.bin"
  cp "$dir/big.bin" "$dir/drive/big.bin"
  echo "| $mib MiB file, peak memory | $(peak_mib "$dir/vk" encrypt "$dir/drive/big.bin") MiB | | | ≤ 100 MiB |"
  rm -f "$dir/big.bin" "$dir/big.enc" "$dir/drive/big.bin"
done
