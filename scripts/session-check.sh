#!/usr/bin/env bash
# CTest's test of the bounds of a session's start (scripts/session.sh) and of
# scripts/two-sessions.sh: stand-ins for Xvfb, wineboot, wineserver and wine
# on the PATH hang where each row says, and the script must fail within its
# bound with a line that names what hung, leaving no stand-in running. Needs
# no Wine.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
mkdir -p "$work/bin"
# Every stand-in process carries this mark, so that what a row leaves is found.
mark="orv-session-check-$$"
cleanup() {
  pkill -KILL -f "$mark" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
hang() { printf 'exec -a "%s" sleep 1000\n' "$mark"; }
# Xvfb writes its display to fd 3 once it listens, then serves.
cat >"$work/bin/Xvfb" <<STUB
#!/usr/bin/env bash
exec 4>"$work/display.lock"
flock 4
number=\$(( \$(cat "$work/display" 2>/dev/null || echo 98) + 1 ))
echo \$number >"$work/display"
exec 4>&-
echo \$number >&3
$(hang)
STUB
cat >"$work/bin/wineboot" <<STUB
#!/usr/bin/env bash
[ "\${HANG:-}" != wineboot ] || { $(hang); }
mkdir -p "\$WINEPREFIX" && touch "\$WINEPREFIX/system.reg"
STUB
# The server: -p serves until -k, -w waits for its end.
cat >"$work/bin/wineserver" <<STUB
#!/usr/bin/env bash
pidfile="\$WINEPREFIX/server.pid"
case "\$1" in
  -p) echo \$\$ >"\$pidfile"; $(hang) ;;
  -k) [ "\${HANG:-}" != server-k ] || { $(hang); }
      [ -s "\$pidfile" ] && kill "\$(cat "\$pidfile")" 2>/dev/null; rm -f "\$pidfile" ;;
  -w) [ "\${HANG:-}" != server-w ] || { $(hang); }
      while [ -s "\$pidfile" ] && kill -0 "\$(cat "\$pidfile")" 2>/dev/null; do sleep 0.1; done ;;
esac
exit 0
STUB
# wine: the system processes' start (cmd), the registry (reg), a program.
cat >"$work/bin/wine" <<STUB
#!/usr/bin/env bash
case "\$1" in
  cmd) [ "\${HANG:-}" != system ] || { $(hang); } ;;
  reg) ;;
  *) [ "\${HANG:-}" != program ] || { $(hang); }
     echo "[  PASSED  ] 1 test." ;;
esac
exit 0
STUB
chmod +x "$work/bin/"*
stubs="$work/bin:$PATH"
failed=0

# Runs a row's command with an outer bound far above the script's own (a
# script without its bound hangs, and the row fails), and checks status,
# line and what is left.
check() {
  local what="$1" line="$2" rc=0 out
  shift 2
  out=$(timeout -k 5 60 bash -c '"$@"' _ "$@" 2>&1) || rc=$?
  local problem=""
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    problem="still waiting after 60 s"
  elif [ -n "$line" ] && [ "$rc" -eq 0 ]; then
    problem="status 0"
  elif [ -z "$line" ] && [ "$rc" -ne 0 ]; then
    problem="status $rc"
  elif [ -n "$line" ] && ! grep -qF -- "$line" <<<"$out"; then
    problem="no line '$line'"
  fi
  sleep 0.5
  if pgrep -f "$mark" >/dev/null; then
    problem="$problem; stand-ins left running: $(pgrep -af "$mark" | tr '\n' ' ')"
    pkill -KILL -f "$mark"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $what: $problem"
    sed 's/^/    /' <<<"$out"
    failed=1
  else
    echo "ok: $what"
  fi
}

# A session's start, in a fresh build folder (no prefix yet) each time.
start_session() {
  local hang="$1" build="$work/build-$1"
  rm -rf "$build"
  HANG="$hang" ORV_BUILD="$build" WINEPREFIX="$build/wineprefix" PATH="$stubs" \
    ORV_PREFIX_SECONDS=2 ORV_SERVER_END_SECONDS=2 ORV_SYSTEM_START_SECONDS=2 \
    env -u ORV_SESSION_OWNER -u ORV_DISPLAY_NUM -u DISPLAY_OVERRIDE -u ORV_XVFB_PID \
    bash -c 'source "$1/session.sh"; orv_session_start; echo "[row] started on $DISPLAY"' _ "$here"
}
export -f start_session
export work here stubs
check "a session starts and ends" "" start_session none
check "the prefix's creation hangs" "[session] the prefix's creation (wineboot -i" start_session wineboot
check "the server's end after the prefix's creation hangs" \
  "[session] the wineserver's end after the prefix's creation did not end within 2 s" start_session server-w
check "Wine's system processes' start hangs" "[session] Wine's system processes' start (wine cmd" \
  start_session system

# Two sessions: their program hangs in one of them.
two_sessions() {
  local build="$work/two"
  rm -rf "$build"
  mkdir -p "$build/tests/mfc_dialog_tests" "$build/wineprefix"
  touch "$build/tests/mfc_dialog_tests/mfc_dialog_tests.exe" "$build/wineprefix/system.reg"
  HANG="$1" ORV_BUILD="$build" WINEPREFIX="$build/wineprefix" PATH="$stubs" ORV_TWO_SESSIONS_SECONDS=5 \
    ORV_SERVER_END_SECONDS=2 ORV_SYSTEM_START_SECONDS=2 \
    env -u ORV_SESSION_OWNER -u ORV_DISPLAY_NUM -u DISPLAY_OVERRIDE -u ORV_XVFB_PID \
    bash "$here/two-sessions.sh"
}
export -f two_sessions
check "two sessions run to their end" "" two_sessions none
check "a program of the two sessions hangs" "[two-sessions] session 1 did not end within 5 s" two_sessions program
exit $failed
