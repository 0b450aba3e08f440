#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for
# the given number of seconds (default 60) on its seed corpus. Any crash,
# leak or sanitizer report fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${QUORVANE_FUZZ_BUILD_DIR:-$here/build-fuzz}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZ=ON "${launcher[@]}"
# AUTOMOC adds a fuzz_<name>_autogen helper target beside each fuzz target.
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[a-z_]*\):.*/\1/p' |
  { grep -v '_autogen' || true; } | sort -u)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets yet"
  exit 0
fi
cmake --build "$build" --parallel "$(nproc)" --target $targets
for t in $targets; do
  name=${t#fuzz_}
  corpus=$(mktemp -d)
  if [ -d "$here/tests/data/fuzz/$name" ]; then cp -r "$here/tests/data/fuzz/$name/." "$corpus/"; fi
  echo "fuzz: running $t for ${seconds}s"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
    > "$build/$t.log" 2>&1 || { tail -50 "$build/$t.log"; echo "fuzz: $t FAILED"; exit 1; }
  tail -3 "$build/$t.log"
  rm -rf "$corpus"
done
echo "fuzz: all targets ran clean"
