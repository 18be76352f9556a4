#!/usr/bin/env bash
# Builds Vaultkeep and starts it under Wine from a demo removable drive V:
# (build/demo-drive, volume serial 5EC0DE01), with the drive root as its
# working directory. Without a display it runs on a virtual one and saves a
# screenshot to build/run-shot.png.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
vk_ensure_packages
# A prefix of its own: making V: removable restarts the wineserver, which
# must not stop tests running in the shared prefix.
export VAULTKEEP_WINEPREFIX="${VAULTKEEP_WINEPREFIX:-$PWD/build/wine-prefix-demo}"
source tools/wine-env.sh
source tools/xvfb.sh

[ -f build/win32/build.ninja ] || cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build/win32 --target Vaultkeep

drive="$PWD/build/demo-drive"
mkdir -p "$drive"
printf '5EC0DE01' >"$drive/.windows-serial"
printf 'VAULTDEMO' >"$drive/.windows-label"
cp build/win32/Vaultkeep.exe "$drive/Vaultkeep.exe"

vk_wine_prefix
ln -sfn "$drive" "$WINEPREFIX/dosdevices/v:"
if ! wine reg query 'HKLM\Software\Wine\Drives' /v 'v:' /reg:64 </dev/null 2>/dev/null | grep -qi floppy; then
  wine reg add 'HKLM\Software\Wine\Drives' /v 'v:' /t REG_SZ /d floppy /f /reg:64 >/dev/null 2>&1 </dev/null
  # The wineserver reads drive types when it starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi

start_program() {
  wine start /d 'V:\' /wait 'V:\Vaultkeep.exe' </dev/null
}

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting V:\\Vaultkeep.exe (demo drive: $drive)"
  start_program
  exit 0
fi

xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
vk_start_xvfb 60

start_program >/dev/null 2>&1 &
sleep 6
import -window root build/run-shot.png
echo "No display: Vaultkeep ran on a virtual one; screenshot saved to build/run-shot.png"
