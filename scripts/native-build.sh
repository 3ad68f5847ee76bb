#!/usr/bin/env bash
# Configures (once) and builds a native tree of the portable cores:
# `sanitize` (build/native, the host's clang: core tests and fuzz targets
# under ASan and UBSan), `bench` (build/native-bench, clang: the benchmarks,
# no sanitizers) or `shipped` (build/native-bench-gcc: the benchmarks with
# the cores built as the DLLs are, GCC of mingw's version at their flags).
# Targets after the kind build only those (default: the whole tree).
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
kind="${1:?sanitize, bench or shipped}"
shift
cc="$ORV_NATIVE_CC" cxx="$ORV_NATIVE_CXX" options=()
case "$kind" in
  sanitize) dir="$ORV_NATIVE_BUILD" native=sanitize ;;
  bench) dir="$ORV_BENCH_BUILD" native=bench ;;
  shipped)
    dir="$ORV_SHIPPED_BUILD" native=bench cc="$ORV_SHIPPED_CC" cxx="$ORV_SHIPPED_CXX"
    options=(-DORV_AS_SHIPPED=ON -DORV_SHIPPED_GCC_MAJOR="$(orv_mingw_gcc_major)")
    command -v "$cxx" >/dev/null || { echo "native-build.sh: $cxx (mingw's GCC version for the host) is not installed" >&2; exit 1; }
    ;;
  *) echo "native-build.sh: sanitize, bench or shipped, not '$kind'" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$ORV_ROOT" -B "$dir" -G Ninja -DORV_NATIVE="$native" "${options[@]}" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    "${ORV_LAUNCHER_FLAGS[@]}" >"$ORV_RUNDIR/native-$kind-configure.log" \
    || { cat "$ORV_RUNDIR/native-$kind-configure.log"; exit 1; }
fi
# The sanitizer tree names the coverage ignore list by a relative path: its
# contents, not its name, belong in the compiler cache's key.
[ "$kind" = sanitize ] && export CCACHE_EXTRAFILES="$ORV_ROOT/fuzz/coverage-ignorelist.txt"
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$dir" -j"${ORV_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
