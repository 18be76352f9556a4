#!/usr/bin/env bash
# Builds the native and the Windows trees and runs every test: the native
# tests directly, the Windows tests under Wine. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

# Each phase says how long the one before it took, so that a slow machine
# shows where its time goes; the last phase's time is ctest's own total,
# whose summary stays the last thing printed.
phase_name=""
phase_start=$SECONDS
phase() {
  [ -n "$phase_name" ] && printf '== %s: %d s (%d s in all)\n' "$phase_name" $((SECONDS - phase_start)) "$SECONDS"
  phase_name=$1
  phase_start=$SECONDS
  echo "== $1"
}

phase "packages"
source tools/deps.sh
vk_ensure_packages
source tools/wine-env.sh
source tools/xvfb.sh

jobs=$(nproc)
phase "native build"
[ -f build/native/build.ninja ] || cmake -S . -B build/native -G Ninja
cmake --build build/native -j "$jobs"
phase "sanitizer build"
[ -f build/asan/build.ninja ] || cmake -S . -B build/asan -G Ninja -DVAULTKEEP_SANITIZE=ON
cmake --build build/asan -j "$jobs"
phase "Windows build"
[ -f build/win32/build.ninja ] || cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build/win32 -j "$jobs"

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if mountpoint -q build/smalldrive 2>/dev/null; then umount build/smalldrive || true; fi
}
trap cleanup EXIT

phase "Wine prefix and drives"
# A small real drive for the full-disk tests, where this machine lets us mount one.
mkdir -p build/smalldrive
if mountpoint -q build/smalldrive || mount -t tmpfs -o size=512k tmpfs build/smalldrive 2>/dev/null; then
  export VAULTKEEP_SMALL_DRIVE="$PWD/build/smalldrive"
else
  echo "note: no tmpfs could be mounted; the real full-drive tests are skipped"
fi

# The Windows tests create real windows: give them a display of their own.
vk_start_xvfb 90

vk_wine_prefix
# Windows sees the small drive as a drive of its own, with its own free space.
if [ -n "${VAULTKEEP_SMALL_DRIVE:-}" ]; then
  ln -sfn "$VAULTKEEP_SMALL_DRIVE" "$WINEPREFIX/dosdevices/s:"
fi
# Removable and fixed drives for the UI tests; the script restarts the
# wineserver so that it reads their types.
tools/ui-drives.sh
# A persistent server with its services already up: services started from
# inside ctest would inherit its output pipes and keep it waiting forever.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 </dev/null

status=0
phase "native tests"
ctest --test-dir build/native --output-on-failure -j "$jobs" || status=1
phase "native tests under AddressSanitizer and UBSan"
ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1
phase "Windows tests (Wine)"
# Tests that show windows hold the desktop one at a time; those that open
# none (the core, the console program's campaign) run beside them.
ctest --test-dir build/win32 --output-on-failure -j "$jobs" || status=1
exit $status
