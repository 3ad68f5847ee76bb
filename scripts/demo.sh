#!/usr/bin/env bash
# The main job: installs the image, loads every deliverable in it, and scans
# two pages of the simulated unit's test page through robin.dll and kestrel.dll.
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

# Two A4 pages of the unit's test page through the older driver interface.
out="$ORV_BUILD/demo-output"
mkdir -p "$out"
rm -f "$out"/*.tif
robinscan="$WINEPREFIX/drive_c/NorviTools/robinscan.exe"
wine "$robinscan" --resolution 300 --mode colour --output "$(winepath -w "$out/a4-300dpi-colour.tif")"
wine "$robinscan" --resolution 200 --mode gray --output "$(winepath -w "$out/a4-200dpi-gray.tif")"
echo "[demo] pages written to $out:"
ls -l "$out"
echo "[demo] logs: $WINEPREFIX/drive_c/NorviLogs"
