#!/usr/bin/env bash
# Builds the native benchmarks (-O2 -g, no sanitizers) and runs every one;
# each prints a table. Peer tools a benchmark compares with are Debian
# packages listed one per line in bench/<name>/peers; they are installed
# here (never by `make test`). BENCH_REPEAT sets the runs per measurement.
# Last, under Wine: bench/pagelatency/road.sh scans a page through the
# installed stack and bench/outprocess/run.sh moves pages over the tools' pipes.
# The tables are also written to build/native-bench/bench-results.md.
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

peers=$(cat "$ORV_ROOT"/bench/*/peers 2>/dev/null | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u || true)
missing=""
for p in $peers; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "[bench] installing peer tools:$missing"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

bash "$ORV_ROOT/scripts/native-build.sh" bench
# The Windows benchmark programs (not built by `make build`): pagelatency_steps.exe
# for the road below, outprocess_bench.exe, kestrel_read_bench.exe to run by hand.
cmake --build "$ORV_BUILD" --target bench/all -j"${ORV_BUILD_JOBS:-$(nproc)}"
results="$ORV_BENCH_BUILD/bench-results.md"
# When and under which load each table was made: the machine's cores are
# shared, and the figures move with what else runs on them.
load() { echo "$(date -u '+%Y-%m-%d %H:%M') UTC, load average $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
{ echo "make bench on $(hostname), $(load)"; echo; } >"$results"
failed=0
for program in "$ORV_BENCH_BUILD"/bench-bin/*; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  echo "== $name"
  { echo "## $name"; echo; echo "(started $(load))"; echo; } >>"$results"
  if ! "$program" | tee -a "$results"; then
    echo "[bench] $name failed" >&2
    failed=1
  fi
  { echo; echo "(ended $(load))"; echo; } >>"$results"
done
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
echo "[bench] tables also in $results"
exit $failed
