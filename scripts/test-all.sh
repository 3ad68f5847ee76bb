#!/usr/bin/env bash
# Everything `make test` (and so CI) runs after the build. The Wine tests and
# the short soak compute. The native tree (the core tests and fuzz targets
# under the sanitizers) is built beside them at a lower priority instead of
# before, and takes what the Wine side leaves: the moments the programs on
# the chain of locks wait for one another; where the Wine side runs under
# qemu-i386, it is built before them (below). The native core
# tests and the fuzz smoke run after the Wine tests, beside the soak (which
# leaves most of the cores free), at nice 10 rather than the idle policy:
# their bounds are wall time (CTest's 120 s a program, libFuzzer's 20 s an
# input), and at the idle policy beside a busy Wine side a program gets next
# to no processor (kestrel_core_tests, 9 s alone on two cores, was ended at
# its 120 s having run its first case).
# The native output goes to build/logs/native.log and is printed at the end,
# and so are the programs scripts/wine-run passed leniently or ended.
# A failing Wine test skips the soak, as a failing step of make would.
# The Wine tests and the soak share one Wine session (Xvfb, the wineserver,
# Wine's system processes, the desktop: about 50 CPU seconds to start under
# emulation), started here and ended when this script ends.
#     FUZZ_SECONDS, SOAK_PAGES, SOAK_FAULTS, SOAK_SHORT: as the Makefile sets them
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/session.sh"
source "$here/wine-run-report.sh"
orv_wine_run_mark
logs="$ORV_BUILD/logs"
mkdir -p "$logs"
native_log="$logs/native.log"

# The CPU seconds of this shell's finished children so far, into cpu_now
# (`times` in this shell itself: in a command substitution it would be a
# subshell's, whose children are not this shell's).
cpu_file="$logs/.times.$BASHPID"
cpu_mark() {
  times >"$cpu_file"
  cpu_now=$(tail -1 "$cpu_file" | awk '{ s = 0
    for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] }
    printf "%d", s }')
}
# Wall time since $1 and CPU time since $2 (a cpu_now): "M:SS (CPU M:SS)".
# On a loaded machine the CPU time still says what a part costs.
took() {
  cpu_mark
  local s=$(( $(date +%s) - $1 )) c=$(( cpu_now - $2 ))
  printf '[test] %s took %d:%02d (CPU %d:%02d)\n' "$3" $((s / 60)) $((s % 60)) $((c / 60)) $((c % 60))
}
cpu_mark
start=$(date +%s) start_cpu=$cpu_now
# Does the machine hand 32-bit programs to qemu-i386 (its kernel cannot run
# them: scripts/setup.sh)? ORV_WINE_EMULATED (1 or 0) says so instead
# (scripts/test-all-check.sh).
wine_emulated() {
  [ -z "${ORV_WINE_EMULATED:-}" ] || { [ "$ORV_WINE_EMULATED" = 1 ]; return; }
  local entry
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$entry" ] && grep -qs '^enabled' "$entry" && grep -qs '^interpreter .*qemu-i386' "$entry" && return 0
  done
  return 1
}
# The build at the idle policy (SCHED_IDLE; nice 19 where it cannot be set),
# so that it takes only the time the Wine side leaves: the programs on the
# chain of locks slow down when they share the cores. A core that runs only
# idle work counts as free when a Wine process wakes. Where the Wine side is
# emulated, a build beside it slows it far more than the build takes alone
# (17 Dec, two pinned cores: the Wine tests took 15:57 with the native tree
# already built and over 25 minutes with it built from nothing beside them,
# a build of 5:15 alone), so there the tree is built first.
beside=1 native_label="native build (beside)"
if wine_emulated; then
  beside= native_label="native build (first: the Wine side is emulated)"
fi
# (Each step's failure ends its subshell by hand: `set -e` does nothing in
# a subshell whose status an `||` tests.)
(
  if [ -n "$beside" ]; then
    chrt --idle -p 0 $BASHPID >/dev/null 2>&1 || renice -n 19 -p $BASHPID >/dev/null 2>&1 || true
  fi
  cpu_file="$logs/.times.$BASHPID"
  cpu_mark
  t=$(date +%s) c=$cpu_now
  bash "$here/native-build.sh" sanitize || exit $?
  took "$t" "$c" "$native_label"
) >"$native_log" 2>&1 &
native_pid=$!
native_rc=0
if [ -z "$beside" ]; then
  wait "$native_pid" || native_rc=$?
  native_pid=
fi

# After the native job's fork: it has no part in the session.
orv_session_start
# The native job is ours to end too if this script is stopped (only here,
# not in a child that got the signal before it set traps of its own).
stop_native() {
  local pid _
  read -r pid _ </proc/self/stat
  [ "$pid" = $$ ] || return 0
  [ -n "$native_pid" ] || return 0
  pkill -TERM -P $native_pid 2>/dev/null
  kill $native_pid 2>/dev/null
}
trap 'stop_native; orv_session_trap 130' INT
trap 'stop_native; orv_session_trap 143' TERM

wine_rc=0
cpu_mark
t=$(date +%s) c=$cpu_now
bash "$here/test.sh" || wine_rc=$?
took "$t" "$c" "Wine tests"
# The rest of the Wine side (the soak, two more sessions) leaves most of the
# cores to other work: it runs beside the native core tests and the fuzz
# smoke, which start as soon as the native build is done, a little behind it
# (nice 10) so that the soak's programs come first when they wake.
wine_side() {
  local soak_rc=0 sessions_rc=0 t c
  cpu_file="$logs/.times.$BASHPID"
  cpu_mark
  t=$(date +%s) c=$cpu_now
  bash "$here/soak.sh" || soak_rc=$?
  took "$t" "$c" "short soak"
  # Two more sessions of their own at the same moment, beside this one:
  # runs of two clones on one machine must not share a display.
  cpu_mark
  t=$(date +%s) c=$cpu_now
  bash "$here/two-sessions.sh" || sessions_rc=$?
  took "$t" "$c" "two sessions at once"
  [ "$soak_rc" -eq 0 ] && [ "$sessions_rc" -eq 0 ]
}
side_rc=0
if [ "$wine_rc" -eq 0 ]; then
  wine_side &
  side_pid=$!
else
  echo "[test] the Wine tests failed (exit $wine_rc): the short soak is not run"
fi

if [ -n "$native_pid" ]; then
  wait "$native_pid" || native_rc=$?
fi
if [ "$native_rc" -eq 0 ]; then
  (
    renice -n 10 -p $BASHPID >/dev/null 2>&1 || true
    cpu_file="$logs/.times.$BASHPID"
    cpu_mark
    t=$(date +%s) c=$cpu_now
    bash "$here/native-test.sh" || exit $?
    took "$t" "$c" "native core tests"
    cpu_mark
    t=$(date +%s) c=$cpu_now
    bash "$here/fuzz.sh" || exit $?
    took "$t" "$c" "fuzz smoke"
  ) >>"$native_log" 2>&1 || native_rc=$?
fi
if [ -n "${side_pid:-}" ]; then
  wait "$side_pid" || side_rc=$?
fi
echo "[test] native build, core tests and fuzz smoke (build/logs/native.log):"
cat "$native_log"
[ "$native_rc" -eq 0 ] || echo "[test] the native core tests or the fuzz smoke failed (exit $native_rc)"
# The Wine tests that CTest showed as passed although wine-run let them pass
# leniently, or that it ended (scripts/wine-run).
orv_wine_run_report
# (the native job in it; the session's processes end after this line)
took "$start" "$start_cpu" "all tests"
rm -f "$logs"/.times.*

[ "$wine_rc" -eq 0 ] && [ "$side_rc" -eq 0 ] && [ "$native_rc" -eq 0 ]
