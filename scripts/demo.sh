#!/usr/bin/env bash
# The main job: installs the image, loads every deliverable in it, and scans
# the simulated unit's test page through ISIS: isisscan -> PLT470.pxn ->
# magpie.dll (live scanner detection, scan routing) -> Glassbed.dll -> robin.dll
# -> kestrel.dll -> the unit. One page through the older driver interface
# (robinscan) lies beside them for comparison.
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

out="$ORV_BUILD/demo-output"
mkdir -p "$out"
rm -f "$out"/*.tif "$out"/*.jpg
tools="$WINEPREFIX/drive_c/NorviTools"
product="$WINEPREFIX/drive_c/Program Files/Norvi Electronics/PLT470"

# isisscan names the page's settings (--resolution, --mode, --area, --jpeg,
# --deskew); the core passes mode, JPEG and deskew on to the feeder side,
# where the flatbed reads them. The interim Hopper.dll's settings file holds
# no values of its own here: the host scanner's defaults.
printf '[HostTags]\r\n' >"$product/HopperStandIn.ini"

# An A4 window at 300 dpi through ISIS; the batch ends after its one page.
# Arguments: the page file prefix, then isisscan's settings.
isis_page() {
  local prefix=$1
  shift
  wine "$tools/isisscan.exe" --driver PLT470 --resolution 300 --area 0,0,2480,3508 "$@" \
    --pages 2 --prefix "$prefix" --out "$(winepath -w "$out")"
}
isis_page isis-a4-300dpi-colour- --mode colour
# The deskew run: the unit's test page lies turned by 3 degrees; the JPEG comes
# out straight. Setting deskew resets the area to its maxima, the largest
# page (the A4 window before it is gone): the glass's width in whole blocks,
# 14 inches long.
orv_unit_control turn 3
isis_page isis-300dpi-colour-deskew- --mode colour --jpeg 80 --deskew
orv_unit_control turn 0

# The same page through the older driver interface: ISIS pages come out
# turned by 180 degrees against this one (Glassbed's "EnableUpsideDown"), and
# this one holds the unit's raw sensor levels (robinscan sends no tone table),
# so it looks dark where the ISIS pages show the test page's own levels.
wine "$tools/robinscan.exe" --resolution 300 --mode colour --output "$(winepath -w "$out/robin-a4-300dpi-colour.tif")"

echo "[demo] pages written to $out:"
ls -l "$out"
echo "[demo] logs: $WINEPREFIX/drive_c/NorviLogs"
