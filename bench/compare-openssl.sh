#!/usr/bin/env bash
# Times one encryption and one decryption job on a 256 MiB file in the page
# cache (a tmpfs, so that no run waits for a disk) as whole processes, beside
# `openssl enc -aes-256-cbc` on the same file; best of three runs each.
#   bench/compare-openssl.sh            native build
#   bench/compare-openssl.sh --windows  Windows build under Wine as well
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/job-driver-setup.sh
job_driver_setup vk-compare "${1:-}"
head -c $((256 << 20)) /dev/urandom >"$dir/plain.bin"
key=$(printf '%064x' 7)
iv=$(printf '%032x' 9)

source bench/timing.sh
clear_out='rm -f "$dir"/out.*'

openssl enc -aes-256-cbc -nosalt -K "$key" -iv "$iv" -in "$dir/plain.bin" -out "$dir/ssl.enc"
build/native/bench/job_driver encrypt "$dir/plain.bin" "$dir/vk.vxx"

ssl_enc=$(best_of_3 "$clear_out" openssl enc -aes-256-cbc -nosalt -K "$key" -iv "$iv" -in "$dir/plain.bin" -out "$dir/out.enc")
ssl_dec=$(best_of_3 "$clear_out" openssl enc -d -aes-256-cbc -nosalt -K "$key" -iv "$iv" -in "$dir/ssl.enc" -out "$dir/out.dec")
vk_enc=$(best_of_3 "$clear_out" build/native/bench/job_driver encrypt "$dir/plain.bin" "$dir/out.vxx")
vk_dec=$(best_of_3 "$clear_out" build/native/bench/job_driver decrypt "$dir/vk.vxx" "$dir/out.bin")

row() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN{printf "| %s | %.3f s | %.3f s | %.2f |\n", n, a, b, a / b}'; }
echo "| 256 MiB file, whole process | Vaultkeep | openssl enc | ratio |"
echo "|---|---|---|---|"
row "encryption (native)" "$vk_enc" "$ssl_enc"
row "decryption (native)" "$vk_dec" "$ssl_dec"
if [ "$windows" = 1 ]; then
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  win_dir="Z:${dir//\//\\}"
  w_enc=$(best_of_3 "$clear_out" wine build/win32/bench/job_driver.exe encrypt "$win_dir\\plain.bin" "$win_dir\\out.vxx")
  w_dec=$(best_of_3 "$clear_out" wine build/win32/bench/job_driver.exe decrypt "$win_dir\\vk.vxx" "$win_dir\\out.bin")
  row "encryption (Windows build, Wine)" "$w_enc" "$ssl_enc"
  row "decryption (Windows build, Wine)" "$w_dec" "$ssl_dec"
fi
