# Sourced: one persistent wineserver and one Xvfb for a whole run, ended by a trap.
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

orv_session_start() {
  if [ -z "${ORV_XVFB_PID:-}" ]; then
    rm -f "/tmp/.X${ORV_DISPLAY_NUM}-lock"
    Xvfb ":$ORV_DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp \
      >"$ORV_RUNDIR/xvfb.log" 2>&1 </dev/null &
    ORV_XVFB_PID=$!
  fi
  wineserver -p >"$ORV_RUNDIR/wineserver.log" 2>&1 </dev/null &
  ORV_WINESERVER_STARTED=1
  trap orv_session_stop EXIT INT TERM
}

orv_session_stop() {
  trap - EXIT INT TERM
  # Processes the run left behind (the simulated unit, services) end with the server.
  if [ -n "${ORV_SESSION_HOOK_STOP:-}" ]; then eval "$ORV_SESSION_HOOK_STOP" || true; fi
  if [ -n "${ORV_WINESERVER_STARTED:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    ORV_WINESERVER_STARTED=
  fi
  if [ -n "${ORV_XVFB_PID:-}" ]; then
    kill "$ORV_XVFB_PID" 2>/dev/null || true
    wait "$ORV_XVFB_PID" 2>/dev/null || true
    ORV_XVFB_PID=
  fi
}
