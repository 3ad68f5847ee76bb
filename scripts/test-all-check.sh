#!/usr/bin/env bash
# CTest's test of scripts/test-all.sh's status: stand-ins for the steps it
# runs (the Wine tests, the soak, the two sessions, the native build, core
# tests and fuzz smoke) end as each row says, with the native tree built
# beside the Wine side and first; the script must fail when any step failed,
# and run the native tests only after a good native build. Needs no Wine.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/build"
cp "$here/test-all.sh" "$here/wine-run-report.sh" "$work/scripts/"
cat >"$work/scripts/session.sh" <<STUB
ORV_ROOT="$work"
ORV_BUILD="$work/build"
orv_session_start() { :; }
orv_session_trap() { exit "\$1"; }
STUB
# The Wine tests' stand-in lets wine-run pass a program leniently (LENIENT).
for step in test soak two-sessions native-build native-test fuzz; do
  cat >"$work/scripts/$step.sh" <<STUB
#!/usr/bin/env bash
echo "[step] $step"
if [ "$step" = test ] && [ -n "\${LENIENT:-}" ]; then
  mkdir -p "$work/build/run"
  echo "[wine-run] lenient_tests: its tests passed; Wine killed its process on its way out (status 137)" >>"$work/build/run/wine-run-killed.log"
  echo "[wine-run] left_tests: its first thread ended 30 s ago and 2 threads stayed: ended" >>"$work/build/run/wine-run-left.log"
fi
[ "\${FAIL_STEP:-}" = "$step" ] && exit 7
exit 0
STUB
done

# step that fails | the script's status | must have run | must not have run
rows=(
  "|0|fuzz native-test soak two-sessions|"
  "test|1|native-test fuzz|soak"
  "soak|1|two-sessions fuzz|"
  "two-sessions|1|fuzz|"
  "native-build|1|test soak|native-test fuzz"
  "native-test|1|soak|fuzz"
  "fuzz|1|soak|"
)
failed=0
for emulated in 0 1; do
  for row in "${rows[@]}"; do
    IFS='|' read -r fail want ran not_ran <<<"$row"
    out=$(cd "$work" && FAIL_STEP="$fail" ORV_WINE_EMULATED=$emulated bash scripts/test-all.sh 2>&1)
    status=$?
    got=$(( status == 0 ? 0 : 1 ))
    problem=""
    [ "$got" = "$want" ] || problem="status $status"
    for step in $ran; do
      grep -qx "\[step\] $step" <<<"$out" || problem="$problem; $step did not run"
    done
    for step in $not_ran; do
      grep -qx "\[step\] $step" <<<"$out" && problem="$problem; $step ran"
    done
    if [ -n "$problem" ]; then
      echo "FAILED: emulated=$emulated, failing step '${fail:-none}': $problem"
      failed=1
    else
      echo "ok: emulated=$emulated, failing step '${fail:-none}': status $status"
    fi
  done
done

# The programs wine-run passed leniently or ended during the run are printed
# in the summary (those of earlier runs are not); a run without any says so.
mkdir -p "$work/build/run"
echo "[wine-run] earlier_tests: its tests passed; Wine killed its process on its way out (status 137)" \
  >"$work/build/run/wine-run-killed.log"
summary() { sed -n '/native build, core tests and fuzz smoke/,$p' <<<"$1"; }
out=$(cd "$work" && LENIENT=1 ORV_WINE_EMULATED=0 bash scripts/test-all.sh 2>&1)
if ! summary "$out" | grep -q '^\[test\]   \[wine-run\] lenient_tests: its tests passed; Wine killed its process' ||
   ! summary "$out" | grep -q '^\[test\]   \[wine-run\] left_tests: its first thread ended' ||
   grep -q earlier_tests <<<"$out"; then
  echo "FAILED: the summary does not name (only) this run's lenient passes:"
  sed 's/^/    /' <<<"$out"
  failed=1
else
  echo "ok: the summary names this run's lenient passes"
fi
out=$(cd "$work" && ORV_WINE_EMULATED=0 bash scripts/test-all.sh 2>&1)
if ! summary "$out" | grep -q '^\[test\] wine-run passed no program leniently and ended none$'; then
  echo "FAILED: a run without lenient passes does not say so in its summary"
  failed=1
else
  echo "ok: a run without lenient passes says so"
fi

# scripts/test.sh prints them after CTest's run (a stand-in ctest passes one
# so), whatever CTest's status, and keeps that status.
cp "$here/test.sh" "$work/scripts/"
printf '#!/usr/bin/env bash\n' >"$work/scripts/prefix.sh"
echo "costly_tests 10" >"$work/scripts/test-costs.txt"
mkdir -p "$work/bin"
cat >"$work/bin/ctest" <<STUB
#!/usr/bin/env bash
[ -z "\${CTEST_LENIENT:-}" ] ||
  echo "[wine-run] ctest_lenient_tests: its tests passed; Wine killed its process on its way out (status 137)" >>"$work/build/run/wine-run-killed.log"
exit \${CTEST_STATUS:-0}
STUB
chmod +x "$work/scripts/prefix.sh" "$work/bin/ctest"
# CTest's status | a lenient pass | the line test.sh must print
while IFS='|' read -r status lenient line; do
  # A fresh tree: no log yet (the scripts run under `set -e`).
  rm -f "$work/build/run/wine-run-killed.log" "$work/build/run/wine-run-left.log"
  rc=0
  out=$(cd "$work" && CTEST_STATUS=$status CTEST_LENIENT=$lenient PATH="$work/bin:$PATH" bash scripts/test.sh 2>&1) ||
    rc=$?
  if [ "$rc" != "$status" ] || ! grep -q "$line" <<<"$out"; then
    echo "FAILED: scripts/test.sh with CTest's status $status, lenient pass '$lenient': status $rc, output:"
    sed 's/^/    /' <<<"$out"
    failed=1
  else
    echo "ok: scripts/test.sh after CTest's status $status, lenient pass '$lenient'"
  fi
done <<'ROWS'
0|1|^\[test\]   \[wine-run\] ctest_lenient_tests: its tests passed
8|1|^\[test\]   \[wine-run\] ctest_lenient_tests: its tests passed
0||^\[test\] wine-run passed no program leniently and ended none$
8||^\[test\] wine-run passed no program leniently and ended none$
ROWS
exit $failed
