#!/usr/bin/env bash
# Builds the native benchmarks and runs every one; each prints a table.
#
# Two native trees, each with every benchmark program:
#   build/native-bench-gcc  the cores built as the DLLs are: the host's GCC of
#                           mingw-w64's version, the Windows tree's -O2 and
#                           -m options, the DLLs' vector paths only
#                           (cmake/OrvNative.cmake, ORV_AS_SHIPPED). Every
#                           goal is judged on these programs.
#   build/native-bench      the host's clang (-O2 -g), the widest paths the
#                           host has: beside them for comparison. The
#                           programs named in BENCH_CLANG run there too
#                           after the judged ones (default: those that time
#                           vector paths; "all", or empty for none); their
#                           goals count for nothing.
#
#   scripts/bench.sh                    everything, as `make bench`
#   scripts/bench.sh orvip_cleanup ...  those programs only (both builds as
#                                       BENCH_CLANG says, no Wine program);
#                                       needs no Windows tree
#
# Peer tools a benchmark compares with are Debian packages listed one per
# line in bench/<name>/peers; they are installed here (never by `make test`).
# BENCH_REPEAT sets the runs per measurement. Last, under Wine (whole runs
# only): bench/pagelatency/road.sh scans a page through the installed stack
# and bench/outprocess/run.sh moves pages over the tools' pipes. The tables
# are also written to build/native-bench-gcc/bench-results.md.
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

only=("$@")
clang_programs="${BENCH_CLANG-kestrel_lines ip_binarise_resolution orvip_cleanup}"

peers=$(cat "$ORV_ROOT"/bench/*/peers 2>/dev/null | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u || true)
missing=""
for p in $peers; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "[bench] installing peer tools:$missing"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# A named program is target bench_<name> of either tree.
targets=()
for name in "${only[@]}"; do targets+=("bench_$name"); done
clang_wanted() {
  [ "$clang_programs" = all ] && return 0
  case " $clang_programs " in *" $1 "*) return 0 ;; esac
  return 1
}
clang_targets=()
if [ ${#only[@]} -gt 0 ]; then
  for name in "${only[@]}"; do clang_wanted "$name" && clang_targets+=("bench_$name"); done
fi
bash "$ORV_ROOT/scripts/native-build.sh" shipped "${targets[@]}"
if [ ${#only[@]} -eq 0 ] || [ ${#clang_targets[@]} -gt 0 ]; then
  bash "$ORV_ROOT/scripts/native-build.sh" bench "${clang_targets[@]}"
fi
if [ ${#only[@]} -eq 0 ]; then
  # The Windows benchmark programs (not built by `make build`): pagelatency_steps.exe
  # for the road below, outprocess_bench.exe, kestrel_read_bench.exe to run by hand.
  cmake --build "$ORV_BUILD" --target bench/all -j"${ORV_BUILD_JOBS:-$(nproc)}"
fi

results="$ORV_SHIPPED_BUILD/bench-results.md"
# When and under which load each table was made: the machine's cores are
# shared, and the figures move with what else runs on them.
load() { echo "$(date -u '+%Y-%m-%d %H:%M') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
{ echo "make bench on $(hostname), $(load)"; echo; } >"$results"
failed=0
# run <program> <heading> <judged: 1 or 0>
run() {
  local program="$1" heading="$2" judged="$3"
  echo "== $heading"
  { echo "## $heading"; echo; echo "(started $(load))"; echo; } >>"$results"
  if ! "$program" | tee -a "$results"; then
    if [ "$judged" = 1 ]; then
      echo "[bench] $heading failed" >&2
      failed=1
    else
      echo "[bench] $heading: a goal missed in the clang build (not judged)" >&2
    fi
  fi
  { echo; echo "(ended $(load))"; echo; } >>"$results"
}
selected() {
  [ ${#only[@]} -eq 0 ] && return 0
  local name
  for name in "${only[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
found=0
for program in "$ORV_SHIPPED_BUILD"/bench-bin/*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  selected "$name" || continue
  found=$((found + 1))
  run "$program" "$name" 1
done
for program in "$ORV_BENCH_BUILD"/bench-bin/*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  selected "$name" && clang_wanted "$name" || continue
  run "$program" "$name, clang build (for comparison, not judged)" 0
done
if [ ${#only[@]} -gt 0 ] && [ "$found" -ne ${#only[@]} ]; then
  echo "[bench] no such benchmark among: ${only[*]} (programs: $(ls "$ORV_SHIPPED_BUILD/bench-bin" | tr '\n' ' '))" >&2
  failed=1
fi
if [ ${#only[@]} -eq 0 ]; then
  # Under Wine (needs `make build`): the page through the installed stack, the
  # out-of-process tools' pipes.
  for wine_bench in pagelatency/road.sh outprocess/run.sh; do
    name="$(dirname "$wine_bench") ($(basename "$wine_bench" .sh))"
    echo "== $name"
    { echo; echo "## $name"; echo; echo "(started $(load))"; echo; } >>"$results"
    if ! bash "$ORV_ROOT/bench/$wine_bench" | tee -a "$results"; then
      echo "[bench] $name failed" >&2
      failed=1
    fi
    { echo; echo "(ended $(load))"; } >>"$results"
  done
fi
echo "[bench] tables also in $results"
exit $failed
