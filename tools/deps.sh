# Sourced by test.sh and run.sh: installs what the builds and tests need on a
# fresh Debian 12 machine, and nothing when it is all there.
vk_ensure_packages() {
  local missing=()
  command -v cmake >/dev/null || missing+=(cmake)
  command -v ninja >/dev/null || missing+=(ninja-build)
  command -v g++ >/dev/null || missing+=(g++)
  [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
  command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
  command -v wine >/dev/null || missing+=(wine wine64)
  dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)
  command -v Xvfb >/dev/null || missing+=(xvfb)
  command -v import >/dev/null || missing+=(imagemagick)
  command -v ccache >/dev/null || missing+=(ccache)
  # The Linux mount of the command line.
  command -v pkg-config >/dev/null || missing+=(pkg-config)
  dpkg -s libfuse3-dev >/dev/null 2>&1 || missing+=(libfuse3-dev)
  command -v fusermount3 >/dev/null || missing+=(fuse3)
  # The forger of hostile drives and its campaign.
  command -v python3 >/dev/null || missing+=(python3)
  vk_install "${missing[@]}"
}

# What only the demo needs: the fonts the program's dialogs are designed for
# (without them Wine falls back to a wider font and draws caption buttons as
# letters).
vk_ensure_demo_packages() {
  dpkg -s fonts-wine >/dev/null 2>&1 || vk_install fonts-wine
}

vk_install() {
  [ $# -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: $*"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}
