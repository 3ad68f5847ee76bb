#!/usr/bin/env bash
# Creates the Wine prefix under build/ once, then installs the staged image into
# it on every run: files below drive_c, and the registry fragments.
set -euo pipefail
source "$(dirname "$0")/env.sh"

image="$ORV_BUILD/stage"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "[prefix] creating $WINEPREFIX"
  wineboot -i >"$ORV_RUNDIR/wineboot.log" 2>&1
  wineserver -w
fi

if [ -d "$image/drive_c" ]; then
  cp -r --preserve=timestamps "$image/drive_c/." "$WINEPREFIX/drive_c/"
fi
if [ -d "$image/registry" ]; then
  for reg in "$image"/registry/*.reg; do
    [ -e "$reg" ] || continue
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >>"$ORV_RUNDIR/regedit.log" 2>&1
  done
fi
echo "[prefix] image installed in $WINEPREFIX"
