# Sourced by the scripts that run Windows binaries: a private Wine prefix
# under build/, without installer prompts or debug chatter.
VK_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${VAULTKEEP_WINEPREFIX:-$VK_ROOT/build/wine-prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
export WINEARCH=win64

# Makes the prefix on first use; concurrent callers wait for the first.
vk_wine_prefix() {
  if [ -f "$WINEPREFIX/.vaultkeep-ready" ]; then return 0; fi
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.vaultkeep-ready" ]; then
      rm -rf "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || exit 1
      wineserver -w
      touch "$WINEPREFIX/.vaultkeep-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}
