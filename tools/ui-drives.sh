#!/usr/bin/env bash
# Gives the Wine prefix the drives the out-of-process UI tests use: R: and Q:
# removable with different volume serials (a configuration written on one must
# not open on the other), F: a fixed disk. Drive types live in the registry
# and are read by the wineserver at start, hence the restart at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
vk_wine_prefix

drives="$VK_ROOT/build/ui-drives"

# folder, letter, Wine drive type, volume serial (empty: none)
make_drive() {
  local dir="$drives/$1" letter=$2 type=$3 serial=$4
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ -n "$serial" ]; then printf '%s' "$serial" >"$dir/.windows-serial"; fi
  ln -sfn "$dir" "$WINEPREFIX/dosdevices/$letter:"
  wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /t REG_SZ /d "$type" /f /reg:64 \
    >/dev/null 2>&1 </dev/null
}

make_drive r r floppy 1234ABCD
make_drive q q floppy 5678DCBA
make_drive f f hd ""

# Opening a plain-text file from the window needs the usual association,
# which a fresh prefix may lack.
wine reg add 'HKCR\.txt' /ve /t REG_SZ /d txtfile /f >/dev/null 2>&1 </dev/null

wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
