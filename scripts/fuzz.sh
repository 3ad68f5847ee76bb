#!/usr/bin/env bash
# Runs every fuzz target for FUZZ_SECONDS (default 60) seconds, FUZZ_JOBS
# (default ORV_TEST_JOBS, else the number of cores) side by side, from its
# seed corpus in fuzz/<target>/corpus. New inputs go to
# build/native/fuzz/work/<target>; a crash, a leak, a sanitizer report or a
# broken property fails the run, and the input that caused it is saved as
# build/native/fuzz/artifacts/<target>/crash-* (or leak-*, timeout-*, oom-*).
# FUZZ_TARGETS (names separated by blanks) runs only those.
set -euo pipefail
source "$(dirname "$0")/native-env.sh"
seconds="${FUZZ_SECONDS:-60}"
bash "$ORV_ROOT/scripts/native-build.sh" sanitize
bin="$ORV_NATIVE_BUILD/fuzz/bin"
work="$ORV_NATIVE_BUILD/fuzz/work"
artifacts="$ORV_NATIVE_BUILD/fuzz/artifacts"
logs="$ORV_NATIVE_BUILD/fuzz/logs"
mkdir -p "$work" "$artifacts" "$logs"

targets="${FUZZ_TARGETS:-$(cd "$bin" && ls)}"
jobs="${FUZZ_JOBS:-${ORV_TEST_JOBS:-$(nproc)}}"

# One target: its run, then its row of the table in $logs/<target>.row (a
# failed run's result column says FAILED).
fuzz_one() {
  local target="$1" seeds="$ORV_ROOT/fuzz/$1/corpus" log="$logs/$1.log" rc=0 flags=()
  # A target may need flags of its own (one per line): fuzz/<target>/flags.
  if [ -f "$ORV_ROOT/fuzz/$target/flags" ]; then
    mapfile -t flags < <(grep -v '^#' "$ORV_ROOT/fuzz/$target/flags" | grep -v '^$')
  fi
  mkdir -p "$work/$target" "$artifacts/$target"
  "$bin/$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$target/" "${flags[@]}" "$work/$target" "$seeds" >"$log" 2>&1 || rc=$?
  local runs took rate result saved
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  runs="${runs:-0}"; took="${took:-$seconds}"
  rate=$(( took > 0 ? runs / took : runs ))
  if [ "$rc" -eq 0 ]; then
    result=ok
  else
    saved=$(ls -t "$artifacts/$target" 2>/dev/null | head -1)
    result="FAILED (exit $rc): $(grep -m1 -E 'ERROR: |runtime error|property does not hold|Sanitizer' "$log" || echo 'see the log')"
    [ -n "$saved" ] && result="$result; input: $artifacts/$target/$saved"
    result="$result; log: $log"
  fi
  printf '%-20s %8s %14s %10s  %s\n' "$target" "$took" "$runs" "$rate" "$result" >"$logs/$target.row"
}

# Side by side, each for its full time (a target first runs its whole seed
# corpus): the smoke takes the targets' time divided by the jobs.
running=0
for target in $targets; do
  rm -f "$logs/$target.row"
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

printf '%-20s %8s %14s %10s  %s\n' target seconds executions exec/s result
failed=0
for target in $targets; do
  if [ -s "$logs/$target.row" ]; then
    cat "$logs/$target.row"
    grep -q '  FAILED' "$logs/$target.row" && failed=1
  else
    printf '%-20s ended without a result: see %s\n' "$target" "$logs/$target.log"
    failed=1
  fi
done
exit $failed
