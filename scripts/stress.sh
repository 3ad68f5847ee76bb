#!/usr/bin/env bash
# Not run by CI. Shakes the Wine test programs: each runs again and again
# (CTest's --repeat until-fail:N) while a CPU load runs beside them, so that a
# race or a timing assumption that passes on a quiet machine shows itself.
# The load is busy loops at normal priority (and the machine's other work);
# CTest's -j runs several programs at once on top. It uses the build's own
# Wine session (one Xvfb, one wineserver) as scripts/test.sh does.
#     scripts/stress.sh                     every program, 3 runs each
#     STRESS_REPEAT=10 scripts/stress.sh -R kestrel_
#     STRESS_LOAD=8 STRESS_JOBS=4 ...       8 busy loops, 4 programs at once
# STRESS_REPEAT: runs of each program (until one fails; default 3);
# STRESS_LOAD: busy loops beside the run (default the core count);
# STRESS_JOBS: programs at once (default ORV_TEST_JOBS, else the core count).
# Extra arguments go to ctest. The output is kept in build/logs/stress.log;
# the programs that failed are listed at the end, with the run that failed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/session.sh"
logs="$ORV_BUILD/logs"
mkdir -p "$logs"
log="$logs/stress.log"
repeat="${STRESS_REPEAT:-3}"
load="${STRESS_LOAD:-$(nproc)}"
jobs="${STRESS_JOBS:-${ORV_TEST_JOBS:-$(nproc)}}"

# The busy loops are this script's own and end with it (the session's stop
# runs the hook, also when the run is interrupted).
busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
ORV_SESSION_HOOK_STOP="stop_busy"

orv_session_start
"$ORV_ROOT/scripts/prefix.sh"
cd "$ORV_BUILD"
for _ in $(seq 1 "$load"); do
  (exec yes >/dev/null) &
  busy+=($!)
done
echo "[stress] $repeat runs of each program, $jobs at once, beside $load busy loops (load before: $(cut -d' ' -f1-3 /proc/loadavg))"
start=$(date +%s)
rc=0
ctest --output-on-failure -j"$jobs" --repeat until-fail:"$repeat" "$@" >"$log" 2>&1 || rc=$?
stop_busy
took=$(( $(date +%s) - start ))
# CTest prints the summary and "The following tests FAILED:" at the end.
sed -n '/tests passed, .* tests failed/,$p' "$log"
printf '[stress] took %d:%02d; the whole output: %s\n' $((took / 60)) $((took % 60)) "$log"
exit "$rc"
