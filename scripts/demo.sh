#!/usr/bin/env bash
# The main job: installs the image, loads every deliverable in it, and scans
# the simulated unit's test page through ISIS: isisscan -> PLT470.pxn ->
# magpie.dll (live scanner detection, scan routing) -> Glassbed.dll -> robin.dll
# -> kestrel.dll -> the unit, and an automatic batch of three sheets from the
# simulated host scanner's feeder (magpie.dll -> Hopper.dll -> KS3482V.pxn).
# One page through the older driver interface (robinscan) lies beside them for
# comparison.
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

# isisscan names the page's settings (--resolution, --mode, --area, --jpeg,
# --deskew); the core passes mode, JPEG and deskew on to the feeder side (the
# simulated host scanner driver KS3482V.pxn, driven by Hopper.dll), where the
# flatbed reads them. Its settings key starts empty: the host scanner's
# defaults and an empty hopper, so the automatic batches go to the flatbed.
host_key='HKCU\Software\ISIS Simulated Host\KS3482V'
wine reg delete "$host_key" /f >/dev/null 2>&1 || true

# A window at 300 dpi through ISIS; the batch ends after its one page.
# Arguments: the page file prefix, then isisscan's settings.
isis_page() {
  local prefix=$1
  shift
  wine "$tools/isisscan.exe" --driver PLT470 --resolution 300 "$@" \
    --pages 2 --prefix "$prefix" --out "$(winepath -w "$out")"
}
isis_page isis-a4-300dpi-colour- --area 0,0,2480,3508 --mode colour
# The deskew run: the unit's test page lies turned by 3 degrees; the JPEG comes
# out straight. Deskew scans the largest page (isisscan takes no --area with
# it): the glass's width in whole blocks, cut at the glass's end.
orv_unit_control turn 3
isis_page isis-300dpi-colour-deskew- --mode colour --jpeg 80 --deskew
orv_unit_control turn 0

# An automatic batch (2177 = 0) from the simulated host scanner's feeder:
# three sheets in its hopper, so the core routes the batch to the feeder;
# three gray A4 pages at 150 dpi, each the unit's test page as the host's
# camera renders it, marked with its sheet number (a row of 1, 2, 3 squares
# near the top left corner). The hopper is empty afterwards.
wine reg add "$host_key" /v Sheets /t REG_DWORD /d 3 /f >/dev/null
wine "$tools/isisscan.exe" --driver PLT470 --tag 2177=0 --resolution 150 --area 0,0,1240,1754 --mode gray \
  --pages 5 --prefix isis-feeder-automatic- --out "$(winepath -w "$out")"
wine reg delete "$host_key" /f >/dev/null 2>&1 || true

# The same flatbed page through TWAIN: twainscan -> TWAINDSM.dll -> PLT470.ds
# (twain_32\Norvi) -> PLT470.ds.org (the ISIS bridge) -> PLT470.pxn; the
# flatbed chosen by 0x8062 = 1, one A4 window at 300 dpi in native transfer
# and again in memory transfer. The source is named: the manager's default is
# the first it finds, and Wine's own sources (gphoto2.ds, sane.ds) come first
# where their libraries are installed. The frame is A4 in inches (210 x 297
# mm), which the bridge rounds to the ISIS page's 2480 x 3508 pixels.
for xfer in native memory; do
  wine "$tools/twainscan.exe" --source "Norvi KS-3482V w/flatbed TWAIN" --cap 0x8062=1 --xfer "$xfer" --mode colour --resolution 300 --frame 0,0,8.26772,11.69291 \
    --count 1 --prefix "twain-a4-300dpi-colour-$xfer-" --out "$(winepath -w "$out")"
done

# The same page through the older driver interface: robinscan turns the
# unit's lines upright as the flatbed reads them (Glassbed's
# "EnableUpsideDown") and brings the unit's raw sensor levels to display
# levels with the driver's default colour matrix and tone curve (--raw keeps
# the unit's order and levels).
wine "$tools/robinscan.exe" --resolution 300 --mode colour --output "$(winepath -w "$out/robin-a4-300dpi-colour.tif")"

echo "[demo] pages written to $out:"
ls -l "$out"

# Each page held against the unit's test page as designed (pagecheck.exe):
# one line a page, its verdict and its largest level and position errors.
# Every page upright, as the user laid the page; the deskew page laid turned
# by 3 degrees and straightened; the TWAIN frame, A4 in inches, comes as the
# ISIS page's 2480 x 3508 pixels; the feeder's sheets carry their marks. The ISIS and TWAIN
# pages have their edges emphasised by the page list (level 3): the lid's
# line along the paper's bottom edge is black.
wrong=0
check_page() {
  local file=$1
  shift
  local line
  line=$(cd "$out" && wine "$ORV_BUILD/bin/pagecheck.exe" "$file" "$@" 2>&1 | tr -d '\r') || wrong=1
  echo "[demo] ${line#pagecheck: }"
}
check_page isis-a4-300dpi-colour-0001.tif --resolution 300 --area 0,0,2480,3508 --mode colour --emphasis 3
check_page isis-300dpi-colour-deskew-0001.jpg --resolution 300 --area 0,0,2544,3508 --mode colour --deskew 3 --emphasis 3
for sheet in 1 2 3; do
  check_page "isis-feeder-automatic-000$sheet.tif" --resolution 150 --area 0,0,1240,1754 --mode gray --sheet "$sheet"
done
for xfer in native memory; do
  check_page "twain-a4-300dpi-colour-$xfer-0001.tif" --resolution 300 --area 0,0,2480,3508 --mode colour --emphasis 3
done
check_page robin-a4-300dpi-colour.tif --resolution 300 --area 0,0,2480,3508 --mode colour
echo "[demo] logs: $WINEPREFIX/drive_c/NorviLogs"
if [ "$wrong" != 0 ]; then
  echo "[demo] a page is not the test page as designed (above)"
  exit 1
fi
