# Sourced by the native scripts: where the native trees lie, which compiler
# builds them, and how the sanitizers report.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
ORV_NATIVE_BUILD="${ORV_NATIVE_BUILD:-$ORV_BUILD/native}"
ORV_BENCH_BUILD="${ORV_BENCH_BUILD:-$ORV_BUILD/native-bench}"
ORV_NATIVE_CC="${ORV_NATIVE_CC:-clang-14}"
ORV_NATIVE_CXX="${ORV_NATIVE_CXX:-clang++-14}"
# The benchmarks' goals are judged on the cores as the DLLs are built: the
# host's GCC of mingw's version (12 here), at the DLLs' flags
# (cmake/OrvNative.cmake, ORV_AS_SHIPPED).
ORV_SHIPPED_BUILD="${ORV_SHIPPED_BUILD:-$ORV_BUILD/native-bench-gcc}"
orv_mingw_gcc_major() { i686-w64-mingw32-g++-posix -dumpversion 2>/dev/null | grep -o '^[0-9]*'; }
ORV_SHIPPED_CC="${ORV_SHIPPED_CC:-gcc-$(orv_mingw_gcc_major)}"
ORV_SHIPPED_CXX="${ORV_SHIPPED_CXX:-g++-$(orv_mingw_gcc_major)}"
# Every report ends the program with a failure and names the source lines.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || true)}"
