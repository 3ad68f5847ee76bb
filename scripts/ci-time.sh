#!/usr/bin/env bash
# Not run by CI. Times `make test` as CI runs it: a fresh clone of the current
# main (or of REF) into ORV_CI_DIR (default /tmp/orv-ci-time), everything
# pinned to two cores (ORV_CI_CORES, default 0,1) with taskset, and the time of
# each phase printed as it ends, wall time and the CPU time of its processes:
# set-up, i686 build, the tests (the native tree built beside the Wine tests,
# or before them where the Wine side is emulated, its core tests under
# sanitizers and fuzz smoke beside the short soak; each part's times as well).
#     scripts/ci-time.sh [REF]        warm: the user's compiler cache, as CI finds it
#     ORV_CI_COLD=1 scripts/ci-time.sh  cold: an empty compiler cache of the run's own
#     ORV_CI_BUILD_ONLY=1 ...           set-up and build only (a cold build's CPU time)
# The machine's other work is printed with the figures (load average): other
# builds on shared cores move them a lot.
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
ref="${1:-main}"
dir="${ORV_CI_DIR:-/tmp/orv-ci-time}"
cores="${ORV_CI_CORES:-0,1}"
rm -rf "$dir"
git clone -q --no-hardlinks "$src" "$dir"
git -C "$dir" checkout -q "$ref"
# As CI: the job counts follow the two cores, nothing prebuilt is borrowed.
unset ORV_BUILD_JOBS ORV_TEST_JOBS ORV_THIRDPARTY ORV_BUILD
if [ -n "${ORV_CI_COLD:-}" ]; then
  export CCACHE_DIR="$dir/.ccache-cold"
  mkdir -p "$CCACHE_DIR"
fi
export CCACHE_STATSLOG="$dir/.ccache-stats.log"
cd "$dir"
echo "[ci-time] $(git log -1 --format='%h %s' | cut -c1-70), cores $cores, $([ -n "${ORV_CI_COLD:-}" ] && echo cold || echo warm) compiler cache"
echo "[ci-time] load before: $(cut -d' ' -f1-3 /proc/loadavg)"
total=0 total_cpu=0
# CPU seconds of every process this script waited for so far (bash's `times`):
# on a shared machine they move less than the wall time.
# (`times` in this shell itself: a subshell's children are not this shell's.)
cpu_seconds() {
  times >"$dir/.times"
  tail -1 "$dir/.times" | awk '{ split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%d", u[1] * 60 + u[2] + s[1] * 60 + s[2] }'
}
phase() {
  local name="$1" start took rc=0 cpu
  shift
  : >"$CCACHE_STATSLOG"
  start=$(date +%s)
  cpu_seconds >"$dir/.cpu"
  cpu=$(cat "$dir/.cpu")
  taskset -c "$cores" "$@" >"$dir/ci-$name.log" 2>&1 || rc=$?
  took=$(( $(date +%s) - start ))
  cpu_seconds >"$dir/.cpu"
  cpu=$(( $(cat "$dir/.cpu") - cpu ))
  total=$(( total + took ))
  total_cpu=$(( total_cpu + cpu ))
  local hits=""
  # (ccache 4.7 fails on an empty log: a phase without compiler calls)
  [ -s "$CCACHE_STATSLOG" ] && hits=$( (ccache --show-log-stats 2>/dev/null || true) | sed -n 's/^ *Hits: *\([0-9]* *\/ *[0-9]*\).*/\1/p' | head -1)
  printf '[ci-time] %-12s %4d:%02d  (CPU %d:%02d, load %s%s)\n' "$name" $((took / 60)) $((took % 60)) \
    $((cpu / 60)) $((cpu % 60)) "$(cut -d' ' -f1 /proc/loadavg)" "${hits:+, compiler cache hits $hits}"
  if [ "$rc" -ne 0 ]; then
    echo "[ci-time] $name failed (exit $rc): $dir/ci-$name.log"
    tail -20 "$dir/ci-$name.log"
    exit "$rc"
  fi
}
# The same steps, in the same order, as the Makefile's `test`.
phase setup bash scripts/setup.sh
phase i686-build bash scripts/build.sh
# The native build runs beside the Wine tests or before them (scripts/test-all.sh):
# the phase's parts are the times it prints.
if [ -z "${ORV_CI_BUILD_ONLY:-}" ]; then
  phase tests env FUZZ_SECONDS=3 SOAK_PAGES=20 SOAK_FAULTS=all SOAK_SHORT=1 bash scripts/test-all.sh
  sed -n 's/^\[test\] \(.*\) took \(.*\)$/[ci-time]   \1: \2/p' "$dir/ci-tests.log"
fi
printf '[ci-time] %-12s %4d:%02d  (CPU %d:%02d)\n' total $((total / 60)) $((total % 60)) \
  $((total_cpu / 60)) $((total_cpu % 60))
