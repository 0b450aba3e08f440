#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to every test:
# installs what is missing, checks the formatting, builds, runs the test
# suite with warnings as errors, runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each fuzz target for a short while.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_BUILD_DIR:-$here/build}
"$here/scripts/install-deps.sh"
"$here/scripts/check-format.sh"
"$here/scripts/build.sh" -DQUORVANE_WERROR=ON
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2
"$here/scripts/test-sanitized.sh"
"$here/scripts/fuzz.sh" "${QUORVANE_FUZZ_SECONDS:-60}"
