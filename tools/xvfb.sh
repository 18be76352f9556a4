# Sourced by test.sh and run.sh: vk_start_xvfb FIRST [SCREEN] starts Xvfb on
# the first free display from FIRST on (a screen of SCREEN, 1024x768x24 unless
# given), exports DISPLAY and sets xvfb_pid.
vk_start_xvfb() {
  local n
  xvfb_pid=""
  for n in $(seq "$1" $(($1 + 40))); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 "${2:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      export DISPLAY=":$n"
      break
    fi
  done
  [ -n "$xvfb_pid" ] || { echo "no free X display for Xvfb" >&2; return 1; }
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break; sleep 0.1; done
}
