#!/usr/bin/env bash
# Runs one test executable in a sealed environment:
#   run-test.sh --offscreen|--xvfb -- command [args...]
# A fresh temporary HOME and XDG folders, so no test touches the real home;
# with --xvfb a private X server (and nothing else) for the length of the run.
set -u
mode=$1; shift
[ "$1" = "--" ] && shift
. "$(dirname "$0")/lib/x-session.sh"

sandbox=$(mktemp -d /tmp/quorvane-test.XXXXXX)
quorvane_sealed_env "$sandbox"
export LANG=C.UTF-8 LC_ALL=C.UTF-8

XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$sandbox"
}
trap cleanup EXIT

if [ "$mode" = "--xvfb" ]; then
  quorvane_start_xvfb "$sandbox" || { echo "run-test: no X server"; exit 1; }
else
  unset DISPLAY
  export QT_QPA_PLATFORM=offscreen
fi

"$@"
