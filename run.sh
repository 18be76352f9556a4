#!/usr/bin/env bash
# Builds Vaultkeep and starts it under Wine from a demo removable drive V:
# (build/demo-drive, volume serial 5EC0DE01), with the drive root as its
# working directory, inside a Wine desktop window so that its windows have
# title bars. Without a display it runs on a virtual one for a few seconds and
# saves a screenshot to build/run-shot.png.
set -euo pipefail
cd "$(dirname "$0")"
say() { printf '== %s\n' "$*"; }

say "Checking the packages (the first run installs Wine, MinGW and their fonts)"
source tools/deps.sh
vk_ensure_packages
vk_ensure_demo_packages
# A prefix of its own: making V: removable restarts the wineserver, which
# must not stop tests running in the shared prefix.
export VAULTKEEP_WINEPREFIX="${VAULTKEEP_WINEPREFIX:-$PWD/build/wine-prefix-demo}"
source tools/wine-env.sh
source tools/xvfb.sh

say "Building build/win32/Vaultkeep.exe"
[ -f build/win32/build.ninja ] || cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build build/win32 --target Vaultkeep

drive="$PWD/build/demo-drive"
mkdir -p "$drive"
printf '5EC0DE01' >"$drive/.windows-serial"
printf 'VAULTDEMO' >"$drive/.windows-label"
cp build/win32/Vaultkeep.exe "$drive/Vaultkeep.exe"
# A few files to try the program on, made once; what the user adds stays.
if [ ! -e "$drive/Documents" ]; then
  mkdir -p "$drive/Documents/Taxes" "$drive/Photos"
  printf 'Month,Rent,Food,Travel\nJanuary,950,310,45\nFebruary,950,290,120\n' >"$drive/Documents/Budget 2026.csv"
  printf 'Dear bank,\r\n\r\nplease find my new address below.\r\n' >"$drive/Documents/Letter to the bank.txt"
  printf 'Income 2025: see the attached statements.\r\n' >"$drive/Documents/Taxes/Notes 2025.txt"
  printf 'Holiday pictures go here.\r\n' >"$drive/Photos/Read me.txt"
fi

if [ ! -f "$WINEPREFIX/.vaultkeep-ready" ]; then
  say "Making a Wine prefix in $WINEPREFIX (the first time takes about 20 s)"
fi
vk_wine_prefix
# Wine as Debian packages it does not look in its own fonts folder: give the
# prefix the fonts (Tahoma, and Marlett for the caption buttons) itself.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
ln -sfn "$drive" "$WINEPREFIX/dosdevices/v:"
if ! wine reg query 'HKLM\Software\Wine\Drives' /v 'v:' /reg:64 </dev/null 2>/dev/null | grep -qi floppy; then
  wine reg add 'HKLM\Software\Wine\Drives' /v 'v:' /t REG_SZ /d floppy /f /reg:64 >/dev/null 2>&1 </dev/null
  # The wineserver reads drive types when it starts.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
fi

# A Wine desktop draws title bars and frames where no window manager does.
start_program() {
  wine explorer /desktop=Vaultkeep,1024x768 start /d 'V:\' /wait 'V:\Vaultkeep.exe' </dev/null
}

if [ -n "${DISPLAY:-}" ]; then
  cat <<EOF
== Starting V:\\Vaultkeep.exe in a Wine desktop window
   The demo drive V: is the folder $drive
   - The first start runs the setup: choose a password of 8 characters or more
     and a recovery question, then log in with the password.
   - Encrypt the sample files in Documents and Photos, or add your own: copy
     them into that folder, or use Encrypt with nothing selected to import.
   - Close the window to end; the drive and its vault stay for the next ./run.sh.
EOF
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

say "No display: Vaultkeep runs for a few seconds on a virtual one"
start_program >/dev/null 2>&1 &
sleep 8
import -window root build/run-shot.png
cat <<EOF
== Screenshot saved to build/run-shot.png
   To use the window, run ./run.sh where a display is set (a desktop session,
   or ssh -X); the demo drive is the folder $drive
EOF
