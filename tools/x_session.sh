# Sourced by scripts that drive the built editor on a private X server:
#   x_session_start <work folder>
# starts Xvfb on a free display with openbox as window manager, points
# DISPLAY, HOME, XDG_CONFIG_HOME and TMPDIR at it and the work folder, and
# adds both servers' process ids to the caller's `pids` array, which the
# caller's clean-up kills; returns non-zero when either does not come up.
# Also defines `key` (holds a key a tenth of a
# second, so a 60 Hz tick sees it) and `click <x> <y> [button]`.

x_session_start() {
  local work=$1
  # The display number is chosen here rather than by Xvfb: Xvfb looks at
  # lock files only, and a server running without one (seen on shared
  # machines) would answer the new server's clients on its abstract socket.
  # Up to 60 s for the server, then for the window manager to announce
  # itself on the root window: a busy machine is slow.
  local n=$((100 + $$ % 100)) deadline
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] ||
        grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null; do
    n=$((n + 1))
  done
  # -noreset: a server resets when its last client goes (the xdpyinfo
  # probe below) and drops whoever connects meanwhile.
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  deadline=$((SECONDS + 60))
  until xdpyinfo >/dev/null 2>&1; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "${pids[-1]}" 2>/dev/null; then
      echo "private X session: Xvfb did not start on $DISPLAY"; return 1
    fi
    sleep 0.1
  done
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  deadline=$((SECONDS + 60))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "${pids[-1]}" 2>/dev/null; then
      echo "private X session on $DISPLAY: openbox does not manage the screen"; cat "$work/openbox.log"
      return 1
    fi
    sleep 0.1
  done
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" TMPDIR="$work/tmp"
  export GSETTINGS_BACKEND=memory LP_NUM_THREADS=0 NO_AT_BRIDGE=1
  mkdir -p "$HOME" "$TMPDIR"
}

key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep 0.3; }
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool mousedown "${3:-1}"; sleep 0.1; xdotool mouseup "${3:-1}"; sleep 0.5; }
