#!/usr/bin/env bash
# Not run by CI. The whole Wine suite ROUNDS times in a row (default 5), pinned
# to two cores (ORV_SOAK_CORES, default 0,1) with two tests at a time, and with
# no time-out in effect (every test program's is set to a day for the run): a
# program that stays after its last test stops the run here, where it can be
# looked at, instead of failing CI at random.
#     scripts/wine-soak.sh [ROUNDS] [ctest options, e.g. -R kestrel]
# Each round's CTest output is kept in build/run/soak-<round>.log.
set -euo pipefail
source "$(dirname "$0")/env.sh"
rounds="${1:-5}"
shift || true
cores="${ORV_SOAK_CORES:-0,1}"
bash "$ORV_ROOT/scripts/build.sh"
cmake "$ORV_BUILD" -DORV_TEST_TIMEOUT_OVERRIDE=86400 >/dev/null
trap 'cmake "$ORV_BUILD" -DORV_TEST_TIMEOUT_OVERRIDE= >/dev/null' EXIT
failed=0
for round in $(seq 1 "$rounds"); do
  log="$ORV_RUNDIR/soak-$round.log"
  start=$(date +%s)
  rc=0
  ORV_TEST_JOBS=2 taskset -c "$cores" bash "$ORV_ROOT/scripts/test.sh" "$@" >"$log" 2>&1 || rc=$?
  took=$(( $(date +%s) - start ))
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (exit $rc)")
  echo "round $round: ${took} s, $summary"
  # The longest programs of the round: one that waited long after its tests shows here.
  # (Not `head`: under pipefail its early exit ended the script by SIGPIPE.)
  grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log" | sed 's/.*Test *#[0-9]*: //' | sort -k4 -n -r -t' ' \
    | awk '{print "    " $1 " " $(NF-1) " s"}' | sort -k2 -n -r | awk 'NR <= 3'
  [ "$rc" -eq 0 ] || failed=1
done
exit $failed
