#!/usr/bin/env bash
# Runs every test program under Wine with one wineserver and one Xvfb.
set -euo pipefail
source "$(dirname "$0")/session.sh"
source "$ORV_ROOT/scripts/wine-run-report.sh"
orv_session_start
"$ORV_ROOT/scripts/prefix.sh"
cd "$ORV_BUILD"
jobs="${ORV_TEST_JOBS:-$(nproc)}"
# CTest starts the programs it knows to be long first (longest first packs the
# run best; the long network waits mostly sleep and overlap the rest). A fresh
# build has no timings of its own yet: it gets those of scripts/test-costs.txt
# (refresh that file from build/Testing/Temporary/CTestCostData.txt after a
# whole run: `awk 'NF==3 {print $1, $3}'`).
costs="$ORV_BUILD/Testing/Temporary/CTestCostData.txt"
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  awk '!/^#/ && NF == 2 {print $1, 1, $2}' "$ORV_ROOT/scripts/test-costs.txt" >"$costs"
fi
orv_wine_run_mark
rc=0
ctest --output-on-failure -j"$jobs" "$@" || rc=$?
# CTest shows these as "Passed": wine-run's own word on them.
orv_wine_run_report
exit "$rc"
