#!/usr/bin/env bash
# CTest's test of scripts/wine-run's status: a stand-in `wine` on the PATH
# prints a GoogleTest output and ends as each row says, and wine-run's status
# must be what CTest is to see. Needs no Wine.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
cat >"$work/bin/wine" <<'FAKE'
#!/usr/bin/env bash
printf '%b' "$FAKE_OUTPUT"
case "$FAKE_END" in
  kill) kill -KILL $$ ;;
  locks)  # each machine lock held by wine-run, none inherited by the program
    for lock in $ORV_MACHINE_LOCKS; do
      flock -n "$ORV_MACHINE_LOCK_DIR/$lock.lock" true && { echo "not held: $lock"; exit 5; }
    done
    ls -l /proc/$$/fd | grep -q "$ORV_MACHINE_LOCK_DIR" && { echo "a lock was inherited"; exit 6; }
    exit 0 ;;
  after_release) [ -e "$RELEASED" ] || { echo "ran while another run held the lock"; exit 7; }; exit 0 ;;
  left) exec "$LEFT_PROGRAM" ;;
  *) exit "$FAKE_END" ;;
esac
FAKE
chmod +x "$work/bin/wine"
# A process whose first thread ends while another stays (blocked for good).
cat >"$work/left.c" <<'LEFT'
#include <pthread.h>
#include <unistd.h>
static void* stay(void* unused) { for (;;) pause(); return unused; }
int main(void) { pthread_t t; pthread_create(&t, 0, stay, 0); pthread_exit(0); }
LEFT
if ! "${CC:-cc}" -pthread -o "$work/left" "$work/left.c"; then
  echo "FAILED: no C compiler for the stand-in of a program whose threads stay"
  exit 1
fi

passed='[==========] 2 tests from 1 test suite ran. (5 ms total)\n[  PASSED  ] 2 tests.\n'
failed='[==========] 2 tests from 1 test suite ran. (5 ms total)\n[  PASSED  ] 1 test.\n[  FAILED  ] 1 test, listed below:\n'
child_then_more='[==========] 1 test from 1 test suite ran. (5 ms total)\n[  PASSED  ] 1 test.\n[ RUN      ] Parent.GoesOn\n'
after="${passed}err:a line of Wine's after the summary\n"
skipped='[==========] 3 tests from 2 test suites ran. (5 ms total)\n[  PASSED  ] 2 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Suite.Skipped\n'
skipped_short='[==========] 4 tests from 2 test suites ran. (5 ms total)\n[  PASSED  ] 2 tests.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Suite.Skipped\n'
skipped_failed='[==========] 3 tests from 2 test suites ran. (5 ms total)\n[  PASSED  ] 1 test.\n[  SKIPPED ] 1 test, listed below:\n[  SKIPPED ] Suite.Skipped\n[  FAILED  ] 1 test, listed below:\n'
# A filter that matches no test, and a program that ended before its tests.
none='[==========] 0 tests from 0 test suites ran. (0 ms total)\n[  PASSED  ] 0 tests.\n'
silent=''
bad=0
# output | end of the program | status wine-run must give
while IFS='|' read -r output end want; do
  got=0
  FAKE_OUTPUT="${!output}" FAKE_END="$end" LEFT_PROGRAM="$work/left" ORV_WINE_LEFT_SECONDS=1 PATH="$work/bin:$PATH" ORV_BUILD="$work/build" \
    bash "$here/wine-run" "$work/prog.exe" >"$work/out" 2>&1 || got=$?
  if [ "$got" != "$want" ]; then
    echo "FAILED: output '$output', end '$end': status $got, expected $want"
    sed 's/^/    /' "$work/out"
    bad=1
  fi
done <<'ROWS'
passed|0|0
passed|kill|0
after|kill|0
failed|1|1
failed|kill|137
child_then_more|kill|137
passed|3|3
passed|left|0
child_then_more|left|137
skipped|kill|0
skipped_short|kill|137
skipped_failed|kill|137
none|0|1
none|kill|137
silent|0|1
none|left|137
ROWS
# Each program passed so is on the run's record, with the reason.
killed_log="$work/build/run/wine-run-killed.log"
if [ "$(grep -c 'prog: its tests passed; Wine killed its process on its way out' "$killed_log" 2>/dev/null)" != 3 ] ||
   [ "$(grep -c 'prog: its tests passed; its first thread had ended and others stayed: ended by wine-run' "$killed_log" 2>/dev/null)" != 1 ]; then
  echo "FAILED: build/run/wine-run-killed.log does not name the four programs passed so, each with its reason"
  sed 's/^/    /' "$killed_log" 2>/dev/null
  bad=1
fi
# Each program whose threads stayed is named.
if [ "$(grep -c 'prog: its first thread ended 1 s ago and 1 threads stayed' "$work/build/run/wine-run-left.log" 2>/dev/null)" != 3 ]; then
  echo "FAILED: build/run/wine-run-left.log does not name the three programs whose threads stayed"
  bad=1
fi
# A program that ran no test says so in its log.
FAKE_OUTPUT="$none" FAKE_END=0 PATH="$work/bin:$PATH" ORV_BUILD="$work/build" bash "$here/wine-run" "$work/prog.exe" >/dev/null 2>&1
if ! grep -q '^\[wine-run\] prog: ran no test$' "$work/build/run/test-output/prog.log"; then
  echo "FAILED: a program that ran no test is not named so in its log"
  bad=1
fi
# Two tests of one program (ORV_TEST_LOG) keep a log each.
FAKE_OUTPUT='first\n' FAKE_END=0 ORV_TEST_LOG=first_tests PATH="$work/bin:$PATH" ORV_BUILD="$work/build" \
  bash "$here/wine-run" "$work/prog.exe" >/dev/null 2>&1
FAKE_OUTPUT='second\n' FAKE_END=0 ORV_TEST_LOG=second_tests PATH="$work/bin:$PATH" ORV_BUILD="$work/build" \
  bash "$here/wine-run" "$work/prog.exe" >/dev/null 2>&1
if ! grep -qx first "$work/build/run/test-output/first_tests.log" 2>/dev/null ||
   ! grep -qx second "$work/build/run/test-output/second_tests.log" 2>/dev/null; then
  echo "FAILED: two tests of one program do not keep a log each"
  bad=1
fi
# Machine locks: held while the program runs, never by the program itself,
# and a lock another run holds is waited for.
locks="$work/locks"
mkdir -p "$locks"
run_locked() {
  FAKE_OUTPUT="$passed" FAKE_END="$1" RELEASED="$work/released" ORV_MACHINE_LOCKS="netports other" \
    ORV_MACHINE_LOCK_DIR="$locks" PATH="$work/bin:$PATH" ORV_BUILD="$work/build" \
    bash "$here/wine-run" "$work/prog.exe" >"$work/out" 2>&1
}
if ! run_locked locks; then
  echo "FAILED: the machine's locks while the program runs"
  sed 's/^/    /' "$work/out"
  bad=1
fi
# The other run lets its lock go once wine-run says it waits (at most 60 s:
# a wine-run that never waits is then found running early).
waited="$work/build/run/test-output/prog.log"
flock "$locks/netports.lock" bash -c "for _ in \$(seq 600); do grep -qs waiting '$waited' && break; sleep 0.1; done; touch '$work/released'" &
holder=$!
until ! flock -n "$locks/netports.lock" true; do sleep 0.05; done
if ! run_locked after_release || ! grep -q 'waiting for the machine.s "netports"' "$work/out"; then
  echo "FAILED: a program ran, or did not say it waited, while another run held its lock"
  sed 's/^/    /' "$work/out"
  bad=1
fi
wait "$holder"
[ "$bad" -eq 0 ] && echo "wine-run gives each program's own status and holds the machine's locks"
exit "$bad"
