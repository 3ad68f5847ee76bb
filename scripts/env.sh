# Sourced by the other scripts: where the build, the image and the Wine prefix lie.
ORV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORV_BUILD="${ORV_BUILD:-$ORV_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$ORV_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono/Gecko prompts; our own STI layer wins over Wine's stub.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;sti=n,b;wnaspi32=n}"
export ORV_DISPLAY_NUM="${ORV_DISPLAY_NUM:-97}"
export DISPLAY="${DISPLAY_OVERRIDE:-:$ORV_DISPLAY_NUM}"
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

# Wine's bus driver (winebus.sys in a winedevice.exe of the session) polls for
# game controllers through SDL without pause: under emulation about
# 0.14 CPU seconds of every second, for the whole run. Nothing here uses game
# controllers. Read when the session's system processes start.
orv_no_joystick_bus() {
  if ! awk '/^\[/ {in_bus = ($0 ~ /^\[System\\\\CurrentControlSet\\\\Services\\\\winebus\]/)} in_bus && /^"Enable SDL"=dword:00000000/ {found = 1} END {exit !found}' \
       "$WINEPREFIX/system.reg" 2>/dev/null; then
    wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f \
      >>"$ORV_RUNDIR/regedit.log" 2>&1 </dev/null || true
  fi
}
