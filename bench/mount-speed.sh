#!/usr/bin/env bash
# The mount beside the command line, in one run (best of three, files in the
# page cache on a tmpfs, the work folder there too):
#   - reading a 256 MiB container through the mount, beside `vaultkeep decrypt --to`;
#   - writing a 256 MiB file through the mount until it is sealed (dd with
#     conv=fsync: the mount seals on fsync), beside `vaultkeep encrypt`.
#   bench/mount-speed.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v fusermount3 >/dev/null || { echo "fusermount3 is missing (apt-get install fuse3)"; exit 1; }
cmake --build build/native --target vaultkeep make_vault >/dev/null

dir=/dev/shm/vk-mount-speed
mount_pid=""
cleanup() {
  fusermount3 -u -z "$dir/mnt" 2>/dev/null || true
  [ -n "$mount_pid" ] && wait "$mount_pid" 2>/dev/null || true
  rm -rf "$dir"
}
rm -rf "$dir"
mkdir -p "$dir/drive" "$dir/mnt" "$dir/tmp" "$dir/out"
trap cleanup EXIT
export TMPDIR=$dir/tmp
figures="--volume-serial 1234-ABCD --sectors-per-cluster 8 --clusters 424242"
vk() { printf 'bench123\n' | build/native/cli/vaultkeep --password-stdin --drive "$dir/drive" $figures "$@"; }

source bench/timing.sh
# The mount's speed as a share of the command line's: its time over the mount's.
row() { awk -v n="$1" -v m="$2" -v r="$3" -v c="$4" \
  'BEGIN{printf "| %s | %.3f s (%.0f MiB/s) | %s %.3f s (%.0f MiB/s) | %.2f× | ≥ 0.7× |\n", n, m, 256 / m, r, c, 256 / c, c / m}'; }

build/native/bench/make_vault "$dir/drive" bench123 1
head -c $((256 << 20)) /dev/urandom >"$dir/big.bin"
cp "$dir/big.bin" "$dir/drive/big.bin"
vk encrypt "$dir/drive/big.bin"
container=$(ls "$dir/drive"/*.vxx)

vk mount "$dir/mnt" 2>"$dir/mount.log" &
mount_pid=$!
for _ in $(seq 100); do mountpoint -q "$dir/mnt" && break; sleep 0.1; done
mountpoint -q "$dir/mnt" || { cat "$dir/mount.log"; exit 1; }
cmp "$dir/mnt/big.bin" "$dir/big.bin"

read_mount=$(best_of_3 ':' dd if="$dir/mnt/big.bin" of=/dev/null bs=1M)
read_cli=$(best_of_3 'rm -rf "$dir/out"; mkdir "$dir/out"' vk decrypt "$container" --to "$dir/out")
write_mount=$(best_of_3 'rm -f "$dir/mnt/new.bin"' dd if="$dir/big.bin" of="$dir/mnt/new.bin" bs=1M conv=fsync)
cmp "$dir/mnt/new.bin" "$dir/big.bin"
write_cli=$(best_of_3 'rm -f "$dir/drive/"*.vxx; cp "$dir/big.bin" "$dir/drive/big.bin"' vk encrypt "$dir/drive/big.bin")

echo "| 256 MiB | through the mount | command line | share | goal |"
echo "|---|---|---|---|---|"
row "sequential read" "$read_mount" "vaultkeep decrypt --to" "$read_cli"
row "write, sealed" "$write_mount" "vaultkeep encrypt" "$write_cli"
