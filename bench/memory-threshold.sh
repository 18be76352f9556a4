#!/usr/bin/env bash
# Where the in-memory route stops paying: one encryption job per size, as a
# whole process, once with the file enciphered whole in memory and once
# streamed a chunk at a time, best of three each, on a tmpfs. The program's
# bound (kMaxInMemoryBytes in engine/ContainerIo.h) is the largest size at
# which memory still wins on both builds, and never above 64 MiB.
#   bench/memory-threshold.sh            native build
#   bench/memory-threshold.sh --windows  the Windows build under Wine as well
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/job-driver-setup.sh
job_driver_setup vk-threshold "${1:-}"
source bench/timing.sh
clear_out='rm -f "$dir"/out.*'
unlimited=18446744073709551615
win_dir="Z:${dir//\//\\}"
[ "$windows" = 1 ] && wine cmd /c exit >/dev/null 2>&1 </dev/null

row() { awk -v b="$1" -v n="$2" -v m="$3" -v s="$4" \
  'BEGIN{printf "| %s | %s MiB | %.3f s | %.3f s | %.2f |\n", b, n, m, s, m / s}'; }
echo "| build | file | in memory | streamed | memory / streamed |"
echo "|---|---|---|---|---|"
for mib in 1 4 16 32 64 128; do
  head -c $((mib << 20)) /dev/urandom >"$dir/plain.bin"
  mem=$(best_of_3 "$clear_out" build/native/bench/job_driver encrypt "$dir/plain.bin" "$dir/out.vxx" "$unlimited")
  str=$(best_of_3 "$clear_out" build/native/bench/job_driver encrypt "$dir/plain.bin" "$dir/out.vxx" 0)
  row native "$mib" "$mem" "$str"
  if [ "$windows" = 1 ]; then
    mem=$(best_of_3 "$clear_out" wine build/win32/bench/job_driver.exe encrypt "$win_dir\\plain.bin" "$win_dir\\out.vxx" "$unlimited")
    str=$(best_of_3 "$clear_out" wine build/win32/bench/job_driver.exe encrypt "$win_dir\\plain.bin" "$win_dir\\out.vxx" 0)
    row "Windows (Wine)" "$mib" "$mem" "$str"
  fi
done
