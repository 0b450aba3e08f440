#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $QUORVANE_ASAN_BUILD_DIR) and runs them. Any memory error or
# undefined behaviour stops the test that met it and fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QUORVANE_ASAN_BUILD_DIR:-$here/build-asan}
QUORVANE_BUILD_DIR=$build "$here/scripts/build.sh" -DQUORVANE_SANITIZE=ON -DQUORVANE_WERROR=ON \
  -DQUORVANE_BENCH=OFF
# Qt, fontconfig and GStreamer keep caches for the life of the process that
# LeakSanitizer would report at exit; leaks of our own code are the fuzzers'
# to find (they run with leak detection on). The stricter string checks stay
# off: Debian's libxkbcommon-x11 hands strndup() a bound past the end of a
# shorter reply, which they report in every test against a real X server.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# The package test builds and installs a release package: it checks the
# packaging, not memory, and is run once in the plain build.
ctest --test-dir "$build" --output-on-failure --timeout 900 -j2 -E '^test_release_package$'
