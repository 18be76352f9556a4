#!/usr/bin/env bash
# Photographs the setup dialog and the main window at 100, 150 and 200 %
# (96, 144 and 192 DPI) into docs/, each in a Wine virtual desktop (so the
# windows have their frames) in a prefix of its own under build/:
#   tools/dpi-screenshots.sh [FIRST_DISPLAY]
# Needs the Windows build (cmake --build build/win32) and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
export VAULTKEEP_WINEPREFIX="$PWD/build/wine-prefix-shots"
source tools/wine-env.sh
cmake --build build/win32 --target Vaultkeep ui_tests >/dev/null

source tools/xvfb.sh
vk_start_xvfb "${1:-${VK_XVFB_FIRST:-150}}" 2048x1536x24
shots=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$shots"
}
trap cleanup EXIT

vk_wine_prefix
# Debian's Wine does not look in its own fonts folder: without Marlett the
# caption buttons would be drawn as letters.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
tools/ui-drives.sh
reg() { wine reg add "$@" /f >/dev/null 2>&1 </dev/null; }

# Takes each picture the scenario asks for, cut to the window it names.
photograph() {
  local percent=$1 name
  while kill -0 "$scenario" 2>/dev/null; do
    for rect in "$shots"/*.rect; do
      [ -e "$rect" ] || continue
      name=$(basename "$rect" .rect)
      read -r x y w h <"$rect"
      import -window root "$shots/screen.png"
      convert "$shots/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "docs/$name-$percent.png"
      echo "docs/$name-$percent.png: ${w} x ${h}"
      rm -f "$rect"
      touch "$shots/$name.done"
    done
    sleep 0.2
  done
}

for dpi in 96 144 192; do
  percent=$((dpi * 100 / 96))
  desktop="$((1024 * percent / 100))x$((768 * percent / 100))"
  wineserver -k 2>/dev/null || true
  # Wine reads the DPI from these keys when a program starts.
  reg 'HKCU\Software\Wine\Fonts' /v LogPixels /t REG_DWORD /d "$dpi"
  reg 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi"
  reg 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi"
  # Every window in one virtual desktop, which draws their frames.
  reg 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Shots
  reg 'HKCU\Software\Wine\Explorer\Desktops' /v Shots /t REG_SZ /d "$desktop"
  wineserver -k 2>/dev/null || true
  wineserver -p
  rm -f "$shots"/*
  log="$PWD/build/dpi-screenshots-$dpi.log"
  (cd build/win32/tests &&
    VAULTKEEP_EXE="$PWD/../Vaultkeep.exe" VAULTKEEP_SHOTS_DIR="$(winepath -w "$shots")" \
      wine ./ui_tests.exe --gtest_filter='Screenshots.*' >"$log" 2>&1) &
  scenario=$!
  photograph "$percent"
  wait "$scenario" || { echo "the scenario failed at $dpi DPI; see $log" >&2; exit 1; }
done
