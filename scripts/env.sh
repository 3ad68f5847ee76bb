# Sourced by the other scripts: where the build, the image and the Wine prefix lie.
ORV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORV_BUILD="${ORV_BUILD:-$ORV_ROOT/build}"
export WINEPREFIX="${WINEPREFIX:-$ORV_BUILD/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono/Gecko prompts; our own STI layer wins over Wine's stub.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;sti=n,b}"
export ORV_DISPLAY_NUM="${ORV_DISPLAY_NUM:-97}"
export DISPLAY="${DISPLAY_OVERRIDE:-:$ORV_DISPLAY_NUM}"
ORV_RUNDIR="$ORV_BUILD/run"
mkdir -p "$ORV_RUNDIR"
