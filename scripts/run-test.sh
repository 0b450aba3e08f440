#!/usr/bin/env bash
# Runs one test executable in a sealed environment:
#   run-test.sh --offscreen|--xvfb -- command [args...]
# A fresh temporary HOME and XDG folders, so no test touches the real home;
# with --xvfb a private X server (and nothing else) for the length of the run.
set -u
mode=$1; shift
[ "$1" = "--" ] && shift

sandbox=$(mktemp -d /tmp/quorvane-test.XXXXXX)
mkdir -p "$sandbox"/{home,config,data,cache,runtime,qvconfig}
chmod 700 "$sandbox/runtime"
export HOME=$sandbox/home
export XDG_CONFIG_HOME=$sandbox/config
export XDG_DATA_HOME=$sandbox/data
export XDG_CACHE_HOME=$sandbox/cache
export XDG_RUNTIME_DIR=$sandbox/runtime
export QUORVANE_CONFIG_DIR=$sandbox/qvconfig
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup EXIT

if [ "$mode" = "--xvfb" ]; then
  exec 3<> "$sandbox/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth /dev/null >"$sandbox/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    display=$(head -n1 "$sandbox/displayfd" 2>/dev/null)
    [ -n "$display" ] && break
    sleep 0.05
  done
  if [ -z "${display:-}" ]; then
    echo "run-test: Xvfb did not start"; cat "$sandbox/xvfb.log"; exit 1
  fi
  export DISPLAY=:$display
  export QT_QPA_PLATFORM=xcb
else
  unset DISPLAY
  export QT_QPA_PLATFORM=offscreen
fi

"$@"
