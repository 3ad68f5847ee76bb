#!/usr/bin/env bash
# The main job: for now, installs the image and loads every deliverable in it.
set -euo pipefail
source "$(dirname "$0")/session.sh"
orv_session_start
"$ORV_ROOT/scripts/prefix.sh"

mapfile -t modules < <(cd "$ORV_BUILD/stage" && find drive_c -type f \
  \( -iname '*.dll' -o -iname '*.pxn' -o -iname '*.ds' -o -iname '*.exe' \) | sort)
win_paths=()
for m in "${modules[@]}"; do win_paths+=("C:\\$(echo "${m#drive_c/}" | tr / '\\')"); done
wine "$ORV_BUILD/bin/orvload.exe" "${win_paths[@]}"

# The simulated unit behind \\.\USBSCAN0 (relay driver usbscan.sys).
orv_unit_start --number 0
echo "[demo] simulated unit:"
orv_unit_control status
echo "[demo] logs: $WINEPREFIX/drive_c/NorviLogs"
