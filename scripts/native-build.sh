#!/usr/bin/env bash
# Configures (once) and builds a native tree of the portable cores with the
# host's clang: `sanitize` (build/native: core tests and fuzz targets under
# ASan and UBSan) or `bench` (build/native-bench: benchmarks, no sanitizers).
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
kind="${1:?sanitize or bench}"
case "$kind" in
  sanitize) dir="$ORV_NATIVE_BUILD" ;;
  bench) dir="$ORV_BENCH_BUILD" ;;
  *) echo "native-build.sh: sanitize or bench, not '$kind'" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ORV_ROOT" -B "$dir" -G Ninja -DORV_NATIVE="$kind" \
    -DCMAKE_C_COMPILER="$ORV_NATIVE_CC" -DCMAKE_CXX_COMPILER="$ORV_NATIVE_CXX" \
    "${ORV_LAUNCHER_FLAGS[@]}" >"$ORV_RUNDIR/native-$kind-configure.log" \
    || { cat "$ORV_RUNDIR/native-$kind-configure.log"; exit 1; }
fi
# The sanitizer tree names the coverage ignore list by a relative path: its
# contents, not its name, belong in the compiler cache's key.
[ "$kind" = sanitize ] && export CCACHE_EXTRAFILES="$ORV_ROOT/fuzz/coverage-ignorelist.txt"
cmake --build "$dir" -j"${ORV_BUILD_JOBS:-$(nproc)}"
