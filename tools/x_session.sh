# Sourced by scripts that drive the built editor on a private X server:
#   x_session_start <work folder>
# starts Xvfb on a free display with openbox as window manager, points
# DISPLAY, HOME, XDG_CONFIG_HOME and TMPDIR at it and the work folder, and
# adds both servers' process ids to the caller's `pids` array, which the
# caller's clean-up kills. Also defines `key` (holds a key a tenth of a
# second, so a 60 Hz tick sees it) and `click <x> <y> [button]`.

x_session_start() {
  local work=$1
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
  export GSETTINGS_BACKEND=memory LP_NUM_THREADS=0 NO_AT_BRIDGE=1
  mkdir -p "$HOME" "$TMPDIR"
}

key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.3; }
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown "${3:-1}"; sleep 0.1; xdotool mouseup "${3:-1}"; sleep 0.5; }
