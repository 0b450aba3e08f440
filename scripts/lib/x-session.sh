# Shared by the scripts that run Quorvane on an X server of their own (the
# test runner, the road check, the screenshots). Source it: it only defines
# functions.

# quorvane_sealed_env DIR
# A fresh HOME, XDG folders and settings folder under DIR, so that nothing
# reads or writes the real home; no session bus or Wayland socket leaks in.
quorvane_sealed_env() {
  local dir=$1
  mkdir -p "$dir"/{home,config,data,cache,runtime,qvconfig}
  chmod 700 "$dir/runtime"
  export HOME=$dir/home
  export XDG_CONFIG_HOME=$dir/config
  export XDG_DATA_HOME=$dir/data
  export XDG_CACHE_HOME=$dir/cache
  export XDG_RUNTIME_DIR=$dir/runtime
  export QUORVANE_CONFIG_DIR=$dir/qvconfig
  unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
}

# quorvane_start_xvfb DIR [WIDTHxHEIGHTxDEPTH]
# Starts a private Xvfb (its log in DIR/xvfb.log), exports DISPLAY and the
# xcb platform, and leaves the server's process id in XVFB_PID. Xvfb picks a
# free display number itself and reports it once it accepts connections.
quorvane_start_xvfb() {
  local dir=$1 screen=${2:-1280x1024x24} display=
  exec 3<>"$dir/displayfd"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth /dev/null >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 3>&-
  for _ in $(seq 1 100); do
    display=$(head -n1 "$dir/displayfd" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.05
  done
  if [ -z "$display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=:$display
  export QT_QPA_PLATFORM=xcb
}

# quorvane_start_wm
# openbox, when installed, so that windows get focus and frames as on a
# desktop; its process id in WM_PID (empty without openbox).
quorvane_start_wm() {
  WM_PID=
  command -v openbox >/dev/null || return 0
  openbox --sm-disable >/dev/null 2>&1 &
  WM_PID=$!
  sleep 0.5
}

# x_wait_window NAME_REGEX APP_PID
# Waits up to 15 s for a visible window whose name matches and prints its
# id; gives up early when the program APP_PID has ended.
x_wait_window() {
  local name=$1 pid=$2 id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# x_focus WINDOW_ID
x_focus() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
  sleep 0.3
}

# x_check_session
# Says what is missing for driving the program on an X server, if anything.
x_check_session() {
  command -v xdotool >/dev/null || { echo "xdotool is missing"; return 1; }
  [ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; return 1; }
}

# x_list_windows
# The visible windows, one per line: id and title.
x_list_windows() {
  xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do
    echo "  $w $(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# quorvane_check_dir PREFIX
# A scratch folder in $work for a check run of the program, and a trap that
# stops the program ($app_pid) and the window manager ($wm_pid) and removes
# the folder when the script ends.
quorvane_check_dir() {
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  wm_pid=
  app_pid=
  trap quorvane_end_check EXIT
}
quorvane_end_check() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  rm -rf "$work"
}

# x_type_fields TEXT...
# Types into the focused window as the secretary fills the identity: each
# text, then Tab to the next field.
x_type_fields() {
  local text
  for text in "$@"; do
    xdotool type --delay 40 "$text"
    xdotool key Tab
  done
}
