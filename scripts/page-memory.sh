#!/usr/bin/env bash
# Peak memory of the scanning process for large colour pages on the ISIS road
# (isisscan -> PLT470.pxn -> ... -> Glassbed -> the simulated unit), one page
# per case. A measuring script, not a test: it prints a table and fails only
# when a page does not arrive.
#   PAGE_MEMORY_CASES  cases to run (default "a4-600 glass-600 glass-600-out
#                glass-600x1200 glass-600x1200-out a4-1200 glass-1200");
#                a name ending in "-out" runs with the user switch
#                "AlwaysOutprocess" on (the page goes through the spool file
#                and the out-of-process host); a 1200 dpi colour page goes
#                out of process anyway
# The flatbed offers 1200 dpi across only where PFS.ini's
# "Resolution(Flatbed)" lists it: the run lists it in the installed PFS.ini
# (put back at the end) and asks for the flatbed's side (tag 2177 = 1) before
# the resolution.
# The scanning process runs emulated: its private bytes are the resident
# anonymous memory of its process on this machine (RssAnon + VmSwap of
# /proc/PID/status, the emulator's own included), sampled every 0.2 s; the
# out-of-process host (sparrow.exe) is sampled the same way. Pages and logs go
# to build/run/page-memory/.
set -uo pipefail
source "$(dirname "$0")/session.sh"

cases="${PAGE_MEMORY_CASES:-a4-600 glass-600 glass-600-out glass-600x1200 glass-600x1200-out a4-1200 glass-1200}"

orv_session_start
"$ORV_ROOT/scripts/prefix.sh" >/dev/null
orv_unit_start --number 0 || exit 1

tools="$WINEPREFIX/drive_c/NorviTools"
out="$ORV_RUNDIR/page-memory"
rm -rf "$out"
mkdir -p "$out"
out_w="$(winepath -w "$out")"
# The host scanner's defaults: the simulated host driver's settings key
# empty (no starting tag values, an empty hopper).
wine reg delete 'HKCU\Software\ISIS Simulated Host\KS3482V' /f >/dev/null 2>&1 || true
# The flatbed's resolutions with 1200 dpi, until the end of the run.
product="$WINEPREFIX/drive_c/Program Files/Norvi Electronics/PLT470"
pfs="$product/PFS.ini"
cp "$pfs" "$out/PFS.ini.saved"
ORV_SESSION_HOOK_STOP='cp "$out/PFS.ini.saved" "$pfs"'
# In the [PFS] section, right after its line: other sections follow it.
awk '{ print } /^\[PFS\]\r?$/ { printf "Resolution(Flatbed)=100,150,200,240,300,400,600,1200\r\n" }' \
  "$out/PFS.ini.saved" >"$pfs"

# Private (anonymous resident) kB of one process, 0 when it is gone.
private_kb() {
  awk '/^RssAnon:/ { a = $2 } /^VmSwap:/ { s = $2 } END { print a + s + 0 }' "/proc/$1/status" 2>/dev/null || echo 0
}

# The newest process of this prefix whose command line names the program, or nothing.
process_of() {
  local pid found=
  for pid in $(pgrep -f "$1" 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && found=$pid
  done
  echo "$found"
}

failed=0
table="$out/table.txt"
printf '| page | pixels | bytes | time | peak private, isisscan | peak private, sparrow |\n|---|---|---|---|---|---|\n' >"$table"
for c in $cases; do
  case ${c%-out} in
    a4-600) args=(--resolution 600 --area 0,0,4960,7016) ;;
    glass-600) args=(--resolution 600 --area 0,0,5184,7016) ;;
    glass-600x1200) args=(--resolution 600 --tag 283=1200 --area 0,0,5184,14032) ;;
    a4-1200) args=(--tag 2177=1 --tag 282=1200 --tag 283=1200 --tag 286=0 --tag 287=0 --tag 256=9920 --tag 257=14032) ;;
    glass-1200) args=(--tag 2177=1 --tag 282=1200 --tag 283=1200 --tag 286=0 --tag 287=0 --tag 256=10368
      --tag 257=14032) ;;
    *) echo "[page-memory] unknown case $c" >&2; failed=1; continue ;;
  esac
  switch=0
  [ "$c" != "${c%-out}" ] && switch=1
  wine reg add 'HKCU\Software\Norvi Electronics Inc.\XB360' /v AlwaysOutprocess /t REG_DWORD /d $switch /f \
    >/dev/null 2>&1
  start=$(date +%s)
  wine "$tools/isisscan.exe" --driver PLT470 "${args[@]}" --mode colour --pages 2 --prefix "$c-" --out "$out_w" \
    >"$out/$c.log" 2>&1 </dev/null &
  launcher=$!
  peak=0 sparrow_peak=0
  while kill -0 "$launcher" 2>/dev/null; do
    scan=$(process_of 'isisscan\.exe')
    [ -n "$scan" ] && { kb=$(private_kb "$scan"); [ "$kb" -gt "$peak" ] && peak=$kb; }
    host=$(process_of 'sparrow\.exe')
    [ -n "$host" ] && { kb=$(private_kb "$host"); [ "$kb" -gt "$sparrow_peak" ] && sparrow_peak=$kb; }
    sleep 0.2
  done
  wait "$launcher"
  rc=$?
  seconds=$(($(date +%s) - start))
  page="$out/${c}-0001.tif"
  if [ "$rc" -ne 0 ] || [ ! -s "$page" ]; then
    echo "[page-memory] $c: isisscan ended with $rc, no page (see $out/$c.log); peaks $((peak / 1024)) MB," \
      "sparrow $((sparrow_peak / 1024)) MB" >&2
    failed=1
    continue
  fi
  size=$(grep -o 'page 1: [0-9]* x [0-9]*' "$out/$c.log" | head -1 | sed 's/page 1: //')
  bytes=$(stat -c %s "$page")
  printf '| %s | %s | %s | %d s | %d MB | %d MB |\n' "$c" "${size:-?}" "$bytes" "$seconds" \
    $((peak / 1024)) $((sparrow_peak / 1024)) >>"$table"
  rm -f "$page"
done
wine reg delete 'HKCU\Software\Norvi Electronics Inc.\XB360' /v AlwaysOutprocess /f >/dev/null 2>&1
cat "$table"
exit $failed
