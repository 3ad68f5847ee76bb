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
cp "$here/test-all.sh" "$work/scripts/"
cat >"$work/scripts/session.sh" <<STUB
ORV_BUILD="$work/build"
orv_session_start() { :; }
orv_session_trap() { exit "\$1"; }
STUB
for step in test soak two-sessions native-build native-test fuzz; do
  cat >"$work/scripts/$step.sh" <<STUB
#!/usr/bin/env bash
echo "[step] $step"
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
exit $failed
