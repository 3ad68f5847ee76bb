# Sourced by the other scripts: where the build, the image and the Wine prefix lie.
ORV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORV_BUILD="${ORV_BUILD:-$ORV_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$ORV_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono/Gecko prompts; our own STI layer wins over Wine's stub.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;sti=n,b;wnaspi32=n}"
# The X display is the run's own: orv_session_start (scripts/session.sh) lets
# Xvfb pick a free one and exports its number, so scripts it starts inherit
# it. Outside a session no display is named (a stray window would otherwise
# land on whichever server owns :0 or another clone's run).
if [ -n "${ORV_DISPLAY_NUM:-}" ]; then
  export DISPLAY="${DISPLAY_OVERRIDE:-:$ORV_DISPLAY_NUM}"
elif [ -n "${DISPLAY_OVERRIDE:-}" ]; then
  export DISPLAY="$DISPLAY_OVERRIDE"
else
  unset DISPLAY
fi
ORV_RUNDIR="$ORV_BUILD/run"
mkdir -p "$ORV_RUNDIR"

# The compiler cache lies in the user's cache folder, so it outlives a clone:
# CI runs right after a session on the same machine and finds it warm. Paths
# under the checkout are hashed relative to it, so clones and worktrees share.
ORV_LAUNCHER_FLAGS=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ORV_ROOT}"
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  ORV_LAUNCHER_FLAGS=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Sets a registry value of the prefix with `wine reg add` unless its registry
# file (system.reg for HKLM, user.reg for HKCU) already holds it: a Wine start
# costs time. Arguments as `reg add` takes them: key, value name, REG_SZ or
# REG_DWORD, data (a decimal number for REG_DWORD).
orv_reg_default() {
  local key="$1" name="$2" type="$3" data="$4" file want
  case "$key" in
    HKLM\\*) file="$WINEPREFIX/system.reg" ;;
    HKCU\\*) file="$WINEPREFIX/user.reg" ;;
    *) echo "orv_reg_default: HKLM or HKCU, not '$key'" >&2; return 2 ;;
  esac
  if [ "$type" = REG_DWORD ]; then
    want=$(printf '"%s"=dword:%08x' "$name" "$data")
  else
    want=$(printf '"%s"="%s"' "$name" "$data")
  fi
  # The file names a key without its root and with its backslashes doubled.
  local section="[${key#*\\}]"
  section="${section//\\/\\\\}"
  if ! ORV_SECTION="$section" ORV_WANT="$want" awk '
         /^\[/ { in_key = (index($0, ENVIRON["ORV_SECTION"]) == 1) }
         in_key && $0 == ENVIRON["ORV_WANT"] { found = 1 }
         END { exit !found }' "$file" 2>/dev/null; then
    wine reg add "$key" /v "$name" /t "$type" /d "$data" /f >>"$ORV_RUNDIR/regedit.log" 2>&1 </dev/null
  fi
}

# Wine's bus driver (winebus.sys in a winedevice.exe of the session) polls for
# game controllers through SDL without pause: under emulation about
# 0.14 CPU seconds of every second, for the whole run. Nothing here uses game
# controllers. Read when the session's system processes start.
orv_no_joystick_bus() {
  orv_reg_default 'HKLM\System\CurrentControlSet\Services\winebus' 'Enable SDL' REG_DWORD 0 || true
}
