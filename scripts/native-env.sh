# Sourced by the native scripts: where the native trees lie, which compiler
# builds them, and how the sanitizers report.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
ORV_NATIVE_BUILD="${ORV_NATIVE_BUILD:-$ORV_BUILD/native}"
ORV_BENCH_BUILD="${ORV_BENCH_BUILD:-$ORV_BUILD/native-bench}"
ORV_NATIVE_CC="${ORV_NATIVE_CC:-clang-14}"
ORV_NATIVE_CXX="${ORV_NATIVE_CXX:-clang++-14}"
# Every report ends the program with a failure and names the source lines.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || true)}"
