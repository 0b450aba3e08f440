#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the running program:
# installs what is missing, builds, and starts Quorvane.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
exec "${QUORVANE_BUILD_DIR:-$here/build}/quorvane" "$@"
