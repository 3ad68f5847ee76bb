# Sourced: one persistent wineserver and one Xvfb for a whole run, ended by a trap.
# A script started by a script that holds a session of the same prefix and
# display (scripts/test-all.sh runs the Wine tests and the soak in one) uses
# that session; its trap then ends only what it started itself (its unit).
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

# The session of the script that started us: its owner (exported) still runs,
# with our prefix and display.
orv_session_inherited() {
  [ -n "${ORV_SESSION_OWNER:-}" ] && [ "$ORV_SESSION_OWNER" != "$BASHPID" ] &&
    kill -0 "$ORV_SESSION_OWNER" 2>/dev/null &&
    [ "${ORV_SESSION_PREFIX:-}" = "$WINEPREFIX" ] && [ "${ORV_SESSION_DISPLAY:-}" = "$DISPLAY" ]
}

# The traps end the session (or only this script's unit) in the script that
# set them, and only there: a child the script forked that is signalled
# before it has dropped the traps it inherited runs these, and must not stop
# the session under the script's feet (its unit, the server), only end.
# The process id comes from /proc: in that moment $BASHPID was seen to still
# give the script's own (a stress of such children stopped the session in
# about a third of them).
orv_session_trap() {
  local pid _
  read -r pid _ </proc/self/stat
  if [ "$pid" = "${orv_session_trap_pid:-}" ]; then
    orv_session_stop
  fi
  [ -z "${1:-}" ] || exit "$1"
}
orv_session_traps() {
  orv_session_trap_pid=$BASHPID
  trap orv_session_trap EXIT
  trap 'orv_session_trap 130' INT
  trap 'orv_session_trap 143' TERM
}

# Starts the run's own Xvfb on a display no other server holds (Xvfb's
# -displayfd picks the first free number and writes it once it listens), and
# exports it. Two runs on one machine (two clones, a test run beside the
# demo) each get theirs: one's stop never ends the other's programs, and no
# lock file of a running server is touched. Fails with a message when the
# server does not come up within 30 s.
orv_xvfb_start() {
  local numfile="$ORV_RUNDIR/xvfb.display" i num=
  rm -f "$numfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$numfile" >"$ORV_RUNDIR/xvfb.log" 2>&1 </dev/null &
  ORV_XVFB_PID=$!
  for i in $(seq 1 300); do
    # The number is written with its newline once the server is ready.
    if [ "$(wc -l <"$numfile" 2>/dev/null || echo 0)" -ge 1 ]; then
      num=$(head -1 "$numfile" | tr -dc 0-9)
      break
    fi
    if ! kill -0 "$ORV_XVFB_PID" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  if [ -z "$num" ]; then
    echo "[session] the X server (Xvfb) did not start; its output:" >&2
    sed 's/^/[session]   /' "$ORV_RUNDIR/xvfb.log" >&2 2>/dev/null || true
    kill "$ORV_XVFB_PID" 2>/dev/null || true
    ORV_XVFB_PID=
    return 1
  fi
  export ORV_DISPLAY_NUM=$num
  export DISPLAY=":$num"
}

# Runs a command for at most SECONDS (then it and what it started in its
# process group are ended); past that it says so with WHAT and answers 124,
# else the command's own status. No step of a session's start or end waits
# without a bound: a hang there would hang CI until its limit.
orv_bounded() {
  local seconds="$1" what="$2" rc=0
  shift 2
  timeout -k 10 "$seconds" "$@" || rc=$?
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "[session] $what did not end within $seconds s: the session stops" >&2
    return 124
  fi
  return "$rc"
}
# The same with the command's output into LOG (and no input).
orv_bounded_logged() {
  local seconds="$1" what="$2" log="$3"
  shift 3
  orv_bounded "$seconds" "$what ($log)" sh -c 'exec "$@" >"$0" 2>&1 </dev/null' "$log" "$@"
}

# A start that failed before its traps were set: what it started goes.
orv_session_abandon() {
  orv_bounded "${ORV_SERVER_END_SECONDS:-120}" "the wineserver's end" wineserver -k || true
  if [ -n "${ORV_XVFB_PID:-}" ]; then
    kill "$ORV_XVFB_PID" 2>/dev/null || true
    ORV_XVFB_PID=
  fi
}

orv_session_start() {
  if orv_session_inherited; then
    orv_session_traps
    return 0
  fi
  if [ -z "${ORV_XVFB_PID:-}" ] && [ -z "${DISPLAY_OVERRIDE:-}" ]; then
    orv_xvfb_start || exit 1
  fi
  # The persistent server needs the prefix's folder (a fresh clone has none):
  # without it every program ran under a passing server that ended whenever no
  # program ran for a moment, and the next program started Wine's system
  # processes (services.exe, winedevice.exe, ...) anew, which kept its output
  # pipe open until they ended: CTest waited for that program long after its
  # last test, up to the time-out.
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "[session] creating $WINEPREFIX"
    if ! orv_bounded_logged "${ORV_PREFIX_SECONDS:-900}" "the prefix's creation (wineboot -i)" \
           "$ORV_RUNDIR/wineboot.log" wineboot -i ||
       ! orv_no_joystick_bus ||
       ! orv_bounded "${ORV_SERVER_END_SECONDS:-120}" "the wineserver's end after the prefix's creation" wineserver -w; then
      orv_session_abandon
      exit 1
    fi
  fi
  # A server that crashes (it says so in wineserver.log) leaves its core in
  # its own folder (server-* under /tmp: /tmp/.wine-$UID, or /tmp/wine-XXXXXX
  # with Debian's Wine), for gdb.
  (ulimit -c unlimited 2>/dev/null; exec wineserver -p) >"$ORV_RUNDIR/wineserver.log" 2>&1 </dev/null &
  ORV_WINESERVER_STARTED=1
  orv_session_traps
  export ORV_SESSION_OWNER=$BASHPID ORV_SESSION_PREFIX=$WINEPREFIX ORV_SESSION_DISPLAY=$DISPLAY
  # The system processes start now, their output into a log of their own,
  # and live as long as the server.
  local started=0
  orv_bounded_logged "${ORV_SYSTEM_START_SECONDS:-300}" "Wine's system processes' start (wine cmd)" \
    "$ORV_RUNDIR/wine-system.log" wine cmd /c exit || started=$?
  [ "$started" -ne 124 ] || exit 1
  # Wine's desktop process ends whenever no program uses the desktop for a
  # moment and starts again with the next one (seconds of CPU each time under
  # emulation): this program holds it until the server ends.
  if [ -f "$ORV_BUILD/bin/sessiondesktop.exe" ]; then
    wine "$ORV_BUILD/bin/sessiondesktop.exe" >"$ORV_RUNDIR/sessiondesktop.log" 2>&1 </dev/null &
  fi
}

orv_session_stop() {
  trap - EXIT INT TERM
  orv_unit_stop
  # Processes the run left behind (the simulated unit, services) end with the server.
  if [ -n "${ORV_SESSION_HOOK_STOP:-}" ]; then eval "$ORV_SESSION_HOOK_STOP" || true; fi
  if [ -n "${ORV_WINESERVER_STARTED:-}" ]; then
    orv_bounded "${ORV_SERVER_END_SECONDS:-120}" "the wineserver's end" wineserver -k || true
    orv_bounded "${ORV_SERVER_END_SECONDS:-120}" "the wineserver's end" wineserver -w || true
    ORV_WINESERVER_STARTED=
  fi
  if [ -n "${ORV_XVFB_PID:-}" ]; then
    kill "$ORV_XVFB_PID" 2>/dev/null || true
    wait "$ORV_XVFB_PID" 2>/dev/null || true
    ORV_XVFB_PID=
  fi
  [ "${ORV_SESSION_OWNER:-}" != "$BASHPID" ] || unset ORV_SESSION_OWNER ORV_SESSION_PREFIX ORV_SESSION_DISPLAY ORV_DISPLAY_NUM
}

# The simulated PLT-470 of a run (tests start their own through the fixture):
# plt470sim.exe serves the unit behind \\.\USBSCANn until orv_unit_stop or the
# end of the session; its output goes to $ORV_RUNDIR/plt470sim.log. Arguments
# are the exe's options (--number N, --page FILE.bmp, --state DIR, ...).
orv_unit_start() {
  local log="$ORV_RUNDIR/plt470sim.log" i
  wine "$ORV_BUILD/bin/plt470sim.exe" "$@" >"$log" 2>&1 </dev/null &
  ORV_UNIT_PID=$!
  for i in $(seq 1 300); do
    grep -q 'plt470sim: unit on' "$log" 2>/dev/null && return 0
    if ! kill -0 "$ORV_UNIT_PID" 2>/dev/null; then
      echo "[unit] plt470sim did not start, see $log" >&2
      # Its reason, such as a damaged state file of --state DIR.
      grep '^plt470sim: ' "$log" >&2 || true
      ORV_UNIT_PID=
      return 1
    fi
    sleep 0.2
  done
  echo "[unit] plt470sim gave no sign within 60 s, see $log" >&2
  return 1
}

# One command on the running unit's control pipe (status, unplug, log, ...).
orv_unit_control() {
  wine "$ORV_BUILD/bin/plt470sim.exe" --control "$*"
}

orv_unit_stop() {
  [ -n "${ORV_UNIT_PID:-}" ] || return 0
  orv_unit_control quit >/dev/null 2>&1 || true
  local i
  for i in $(seq 1 50); do
    kill -0 "$ORV_UNIT_PID" 2>/dev/null || break
    sleep 0.2
  done
  kill "$ORV_UNIT_PID" 2>/dev/null || true
  wait "$ORV_UNIT_PID" 2>/dev/null || true
  ORV_UNIT_PID=
}
