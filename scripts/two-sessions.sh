#!/usr/bin/env bash
# Two Wine sessions started at the same moment, as two clones' runs on one
# machine (a test run beside `make demo`): each must take an X display of
# its own, and each runs a dialog program to its end while the other runs.
# They once shared one fixed display, and the first run's stop killed the
# other's windows ("X connection to :97 broken").
# Each session gets a run folder and a copy of the build's prefix of its own,
# as a clone has. Run by scripts/test-all.sh after the Wine tests.
#     scripts/two-sessions.sh
set -euo pipefail
source "$(dirname "$0")/env.sh"
base="$ORV_RUNDIR/two-sessions"
program="$ORV_BUILD/tests/mfc_dialog_tests/mfc_dialog_tests.exe"
# One real dialog from its template, shown, driven and closed.
filter="${ORV_TWO_SESSIONS_FILTER:-*}"
if [ ! -f "$program" ] || [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "[two-sessions] needs a built tree and its prefix (run scripts/test.sh first)" >&2
  exit 2
fi
rm -rf "$base"
for n in 1 2; do
  mkdir -p "$base/$n"
  cp -a "$WINEPREFIX" "$base/$n/wineprefix"
done

# Each session ends within ORV_TWO_SESSIONS_SECONDS (default 600; both take
# seconds): past that it is ended (its trap ends its server and display) and
# the script fails, so a hang here never holds CI until its limit.
limit="${ORV_TWO_SESSIONS_SECONDS:-600}"
run_session() {
  local n="$1" rc=0
  # A session of its own: none inherited from the caller's run. The program
  # runs in the background so that the session's trap runs at once when the
  # bound ends the session.
  timeout -k 20 "$limit" env -u ORV_SESSION_OWNER -u ORV_SESSION_PREFIX -u ORV_SESSION_DISPLAY \
      -u ORV_DISPLAY_NUM -u DISPLAY_OVERRIDE \
      ORV_BUILD="$base/$n" WINEPREFIX="$base/$n/wineprefix" \
      bash -c '
        source "$1/scripts/session.sh"
        orv_session_start
        echo "$DISPLAY" >"$ORV_BUILD/display"
        wine "$2" --gtest_filter="$3" >"$ORV_BUILD/program.log" 2>&1 </dev/null &
        wait $!' \
      _ "$ORV_ROOT" "$program" "$filter" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "[two-sessions] session $n did not end within $limit s: ended" >&2
  fi
  return "$rc"
}

run_session 1 & one=$!
run_session 2 & two=$!
rc1=0 rc2=0
wait $one || rc1=$?
wait $two || rc2=$?
d1=$(cat "$base/1/display" 2>/dev/null || true)
d2=$(cat "$base/2/display" 2>/dev/null || true)
fail=0
for n in 1 2; do
  rc=$([ "$n" = 1 ] && echo $rc1 || echo $rc2)
  if [ "$rc" -ne 0 ] || ! grep -q '^\[  PASSED  \]' "$base/$n/program.log"; then
    echo "[two-sessions] session $n (display ${d1:-?}/${d2:-?}) failed with $rc; its program's output:" >&2
    tail -20 "$base/$n/program.log" >&2 || true
    fail=1
  fi
done
if [ -z "$d1" ] || [ "$d1" = "$d2" ]; then
  echo "[two-sessions] the sessions did not get displays of their own ('$d1', '$d2')" >&2
  fail=1
fi
[ "$fail" -ne 0 ] || { echo "[two-sessions] both sessions ran to the end, on displays $d1 and $d2"; rm -rf "$base"; }
exit $fail
