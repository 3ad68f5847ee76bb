#!/usr/bin/env bash
# make soak: long batches and faults on the installed ISIS road (isisscan ->
# PLT470.pxn -> ... -> the simulated unit), the feeder road and the TWAIN road
# (twainscan -> TWAINDSM.dll -> PLT470.ds -> PLT470.ds.org -> the ISIS road),
# in one Wine session with one unit.
#   SOAK_PAGES   pages of the long batch (default 300), all in one isisscan
#                process; a flatbed batch is one page, so the process runs
#                that many batches one after the other
#   SOAK_FAULTS  fault rows to run: "all" (default), "none", or names separated
#                by spaces or commas (unplug-before, unplug-mid, lock-mid,
#                sense-first, sense-mid, slow, silent, power-on, full-disk,
#                killed-mid, cancel-reads, cancel-mid, on the feeder road feeder-jam,
#                feeder-double-feed, feeder-empty, and on the TWAIN road
#                twain-unplug-before, twain-unplug-mid, twain-sense-first,
#                twain-sense-mid, twain-cancel-mid, twain-killed-mid)
#   SOAK_SHORT   1: the short form of `make test` (two sense keys, one on the
#                first READ and one mid-page; a few TWAIN pages and two of
#                its rows, twain-sense-mid and twain-cancel-mid)
# After every page isisscan (twainscan) --probe prints what the process holds; the run
# fails when any of it grows after the tenth page by more than the bounds
# below, when a page differs from the first page of its settings, when a fault
# ends in another code than the one its row expects, when a process outlives
# its bound (a hang), or when the clean batch after a fault fails.
# Pages, process output and the table go to build/run/soak/.
# The feeder road (Hopper.dll and the simulated host driver KS3482V.pxn) runs
# a batch of SOAK_PAGES sheets and its fault rows when it is installed; the
# TWAIN road (when twainscan with --probe and PLT470.ds are installed) a batch
# of SOAK_PAGES pages in native transfer, shorter ones in file and memory
# transfer, and its fault rows, whose codes are TWAIN's: "rc/condition code".
set -uo pipefail
source "$(dirname "$0")/session.sh"

pages="${SOAK_PAGES:-300}"
faults="${SOAK_FAULTS:-all}"
short="${SOAK_SHORT:-0}"
# Growth allowed from page 10 to the last page (docs/soak.md).
bound_handles=8 bound_threads=2 bound_gdi=2 bound_user=2 bound_private_kb=2048 bound_temp=0 bound_spool=0
# Expected codes (ISIS): the device status map of the flatbed road.
# Unplugged before the batch the scanner information still names the unit,
# robin's InitializeDriver fails, Glassbed's Init answers 251 and the flatbed
# wrapper turns that positive result into -4405.
readonly kOk=0 kCancelled=-4526 kStartFailed=-4405 kLocked=-4803 kReadDefault=-4431 kDiskFull=-4509
# The feeder road: the simulated host driver's fault codes (include/orv/IsisErrors.h);
# an empty hopper on the feeder's place is a batch without pages.
readonly kPaperJam=-4429 kDoubleFeed=-4428 kFeederEmpty=0
# The TWAIN road: the bridge (PLT470.ds.org) answers a failed page read with
# TWRC_FAILURE and TWCC_OPERATIONERROR (the ISIS code is in its calls log); an
# application that ends a memory transfer under way (MSG_ENDXFER in state 7)
# gets TWRC_SUCCESS and no page pending. Unplugged before the batch, the
# bridge's MSG_OPENDS fails with the ISIS road's -4405, which it answers with
# TWCC_OPERATIONERROR too.
readonly kTwReadFailed=1/5 kTwCancelled=cancel:0/0 kTwUnplugged=1/5

orv_session_start
# In the session of a run whose Wine tests installed the image (test-all.sh),
# the files are installed again only when one differs from the stage (a test
# that left the installed stack changed would change what the soak checks);
# the registry values the image sets, which the tests change and put back,
# are imported again in one Wine process instead of one per fragment.
image_files_installed() {
  local f
  while IFS= read -r -d '' f; do
    cmp -s "$ORV_BUILD/stage/$f" "$WINEPREFIX/$f" || { echo "[soak] installed file differs from the stage: $f"; return 1; }
  done < <(cd "$ORV_BUILD/stage" && find drive_c -type f -print0)
}
if orv_session_inherited && [ -d "$ORV_BUILD/stage/drive_c" ] && image_files_installed; then
  "$ORV_ROOT/scripts/prefix.sh" --registry-only >/dev/null
else
  "$ORV_ROOT/scripts/prefix.sh" >/dev/null
fi
orv_unit_start --number 0 || exit 1

tools="$WINEPREFIX/drive_c/NorviTools"
out="$ORV_RUNDIR/soak"
rm -rf "$out"
mkdir -p "$out"
# wait_scan's watchdog sleeps on this pipe.
tick="$out/.tick"
mkfifo "$tick"
out_w="$(winepath -w "$out")"
table="$out/table.txt"
# The scanning processes' logs move into $out/logs at the end: tests that look
# a process's log up by its id (ids come back under Wine) never find these.
stamp="$out/.started"
touch "$stamp"
move_logs() {
  mkdir -p "$out/logs"
  find "$WINEPREFIX/drive_c/NorviLogs" -maxdepth 1 \( -name 'isisscan_*.log' -o -name 'twainscan_*.log' \) -newer "$stamp" \
    -exec mv -t "$out/logs" {} + 2>/dev/null || true
}
failed=0

# Settings: a small gray page (2 image READs), its JPEG colour twin, and an
# A4 page of many image READs where a fault lands in the middle.
small=(--resolution 150 --mode gray --area 0,0,600,800)
jpeg=(--resolution 150 --mode colour --area 0,0,600,800 --jpeg 80)
big=(--resolution 300 --mode gray --area 0,0,2480,3508)
# The same through TWAIN (frames in inches): a small gray page and an A4-sized one.
twain_small=(--mode gray --resolution 150 --frame 0,0,4,5)
twain_big=(--mode gray --resolution 300 --frame 0,0,8,11)
# Which road the scans below take: isis (isisscan) or twain (twainscan).
road=isis
# road_settings small|big: the settings of the current road in `settings`.
road_settings() {
  if [ "$road" = twain ]; then
    if [ "$1" = big ]; then settings=("${twain_big[@]}"); else settings=("${twain_small[@]}"); fi
  else
    if [ "$1" = big ]; then settings=("${big[@]}"); else settings=("${small[@]}"); fi
  fi
}
road_settings small

# What a scan's settings ask of the page check: its resolution, its area in
# pixels (isisscan's --area, twainscan's --frame L,T,R,B in inches) and its
# mode; the page upright, as the user laid it. Prints one argument a line.
asked_of() {
  local resolution=150 mode=gray area= frame=
  while [ $# -gt 0 ]; do
    case "$1" in
      --resolution) resolution=$2; shift ;;
      --mode) mode=$2; shift ;;
      --area) area=$2; shift ;;
      --frame) frame=$2; shift ;;
    esac
    shift
  done
  [ "$mode" = lineart ] && mode=bw
  [ -n "$frame" ] && area=$(awk -F, -v r="$resolution" '{ printf "%d,%d,%d,%d", $1 * r, $2 * r, ($3 - $1) * r, ($4 - $2) * r }' <<<"$frame")
  printf '%s\n' --resolution "$resolution" --area "$area" --mode "$mode"
}
# The page check's arguments of each scan by its name, from its own settings
# (start_scan): a row's page is checked as that row asked for it, whatever
# the clean batch after it asked.
declare -A scan_asked=()

note() { echo "[soak] $*"; }
# SOAK_MARKS=FILE: a time stamp of each scan's start and end (where the time goes).
mark() { [ -z "${SOAK_MARKS:-}" ] || echo "$(date +%s.%N) $*" >>"$SOAK_MARKS"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# isisscan (twainscan on the TWAIN road, with the flatbed: 0x8062 = 1) in the
# background: start_scan NAME settings... ; sets scan_pid.
# With scan_file_limit_kb set, no file of the process grows beyond that many
# KB (the full-disk row): the write that crosses it is cut short, as on a
# full volume, and the ones after it fail.
start_scan() {
  local name=$1
  shift
  mark "start $name"
  local tool=("$tools/isisscan.exe" --driver PLT470)
  [ "$road" = twain ] && tool=("$tools/twainscan.exe" --source "Norvi KS-3482V w/flatbed TWAIN" --cap 0x8062=1)
  (
    if [ -n "${scan_file_limit_kb:-}" ]; then
      trap '' XFSZ
      ulimit -f "$scan_file_limit_kb"
    fi
    exec wine "${tool[@]}" "$@" --probe --quiet --prefix "$name-" --out "$out_w"
  ) >"$out/$name.log" 2>&1 </dev/null &
  scan_pid=$!
  scan_asked[$name]=$(asked_of "$@")
}

# wait_scan LIMIT [keep]: waits for the scan up to LIMIT seconds; scan_rc is
# its exit code, or "hang" after which the process is killed (with keep it
# goes on, for a later wait_scan). A watchdog ends the wait at the bound (not
# a poll: under load every step's process start costs). The watchdog is one
# process, sleeping in `read -t` on a pipe nobody writes, and is ended with
# SIGKILL: a child that gets a catchable signal in the moment after its fork,
# before it has dropped the traps it inherited, runs the script's own (the
# session's stop: the unit and the Wine server gone mid-soak).
wait_scan() {
  local limit=$1 keep=${2:-} watch hang="$out/.hang"
  rm -f "$hang"
  trap : USR1
  (
    read -r -t "$limit" <>"$tick" || true
    : >"$hang"
    if [ -z "$keep" ]; then
      kill -9 "$scan_pid"
    else
      # Until the wait has seen it (one sent just before the wait began is lost).
      while kill -USR1 $$; do read -r -t 1 <>"$tick" || true; done
    fi
  ) >/dev/null 2>&1 </dev/null &
  watch=$!
  wait "$scan_pid" 2>/dev/null
  scan_rc=$?
  kill -9 "$watch" 2>/dev/null
  wait "$watch" 2>/dev/null
  trap - USR1
  if [ -e "$hang" ]; then
    rm -f "$hang"
    scan_rc=hang
  else
    mark ended
  fi
}

# The code a finished scan ended with: 0 when it succeeded; isisscan's ISIS
# code; twainscan's "RC/CONDITION", "cancel:RC/PENDING" for its own cancel
# (MSG_ENDXFER's return code and the count pending after it) or "no-notice".
scan_code() {
  local name=$1
  if [ "$scan_rc" = hang ]; then echo hang; return; fi
  if [ "$scan_rc" = 0 ]; then echo 0; return; fi
  local code
  code=$(tr -d '\r' <"$out/$name.log" | grep -m1 '^code: ' | sed 's/^code: //')
  case "$code" in
    "rc "*) code=$(awk '{ print $2 "/" $4 }' <<<"$code") ;;
    cancelled*) code=$(awk '{ print "cancel:" $6 "/" $8 }' <<<"$code") ;;
    "no notice") code=no-notice ;;
  esac
  echo "${code:-exit$scan_rc}"
}

# Every control command is a Wine process start: what the soak set on the
# unit is kept here, so that a clean batch sends only what changes the state.
unit_delay=0 unit_armed=0
unit_delay() {
  [ "$1" = "$unit_delay" ] && return
  orv_unit_control delay "$1" >/dev/null
  unit_delay=$1
}
# A fault, sense or power-on for the next commands: clear-faults undoes it.
unit_arm() {
  unit_armed=1
  orv_unit_control "$@" >/dev/null
}
unit_clear_faults() {
  [ "$unit_armed" = 1 ] || return 0
  orv_unit_control clear-faults >/dev/null
  unit_armed=0
}

# Image READs the unit served since the log was cleared.
image_reads() { orv_unit_control log 2>/dev/null | grep -c ' cdb 28 00 00 ' || true; }

# Waits until the unit served at least $1 image READs (bounded).
wait_reads() {
  local i
  for i in $(seq 1 120); do
    [ "$(image_reads)" -ge "$1" ] && return 0
    kill -0 "$scan_pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# Files the last probe line of a log reports in the temporary folder and spool.
last_probe() { grep '^probe:' "$out/$1.log" | tail -1; }
probe_field() { tr -d '\r' <<<"$1" | awk -v f="$2" '{ for (i = 1; i < NF; ++i) if ($i == f) print $(i + 1) }'; }

# Pages of one run equal the reference page of their settings byte for byte.
pages_equal() {
  local ref=$1 name=$2 f bad=0
  for f in "$out/$name-"[0-9]*.tif "$out/$name-"[0-9]*.jpg; do
    [ -e "$f" ] || continue
    cmp -s "$ref" "$f" || { note "page differs: $f"; bad=$((bad + 1)); }
  done
  return $bad
}

# A page of scan NAME held against the unit's test page as designed
# (pagecheck.exe), as that scan's settings asked for it; a wrong page is
# noted with the check's line: page_right NAME FILE.
page_right() {
  local name=$1 file=$2 line asked
  mapfile -t asked <<<"${scan_asked[$name]}"
  line=$(cd "$(dirname "$file")" && wine "$ORV_BUILD/bin/pagecheck.exe" "$(basename "$file")" "${asked[@]}" 2>&1 | tr -d '\r')
  local rc=$?
  note "${line#pagecheck: }"
  [ $rc = 0 ] && [[ "$line" == *": right:"* ]]
}

# Leak check of a long run's probe lines: prints "none" or what grew.
leaks_of() {
  awk -v bh=$bound_handles -v bt=$bound_threads -v bg=$bound_gdi -v bu=$bound_user \
      -v bp=$bound_private_kb -v btf=$bound_temp -v bs=$bound_spool '
    /^probe:/ {
      for (i = 2; i < NF; i += 2) v[$i] = $(i + 1)
      n = v["page"]
      # Page 10 is the base (or the first page of a shorter run).
      if (n == 10 || !have) { for (k in v) { base[k] = v[k]; delete low[k] } have = 1 }
      # Threads, their handles and private bytes come and go within a page
      # (the last batch'"'"'s threads may still be ending at a probe): the lowest
      # of the last five pages counts; the others count as they end.
      for (k in v) { last[k] = v[k]; hist[k, n % 5] = v[k] }
      lastpage = n
    }
    END {
      if (!have) { print "no probe"; exit }
      split("handles threads gdi user temp spool", names, " ")
      split(bh " " bt " " bg " " bu " " btf " " bs, bounds, " ")
      msg = ""
      for (k in last) {
        low[k] = last[k]
        for (j = 0; j < 5; ++j) if ((k, j) in hist && hist[k, j] < low[k]) low[k] = hist[k, j]
      }
      # Only the counts the probe measured: it leaves out what this system
      # does not keep (GDI and USER objects under Wine).
      for (i = 1; i <= 6; ++i) {
        k = names[i]
        if (!(k in last)) continue
        g = (k == "threads" || k == "handles" ? low[k] : last[k]) - base[k]
        if (g > bounds[i]) msg = msg sprintf("%s +%d ", k, g)
      }
      g = (low["private"] - base["private"]) / 1024
      if (g > bp) msg = msg sprintf("private +%d KB ", g)
      print (msg == "" ? "none" : msg)
    }' "$1"
}

row() {  # fault, expected, code seen, time, next batch, leaks
  printf '| %-22s | %-9s | %-9s | %7s | %-10s | %-14s |\n' "$@" | tee -a "$table"
}

# The clean batch after a fault: one small page that must equal the reference
# (of the current road).
clean_batch() {
  local name=$1 ref=$ref_small
  [ "$road" = twain ] && ref=$ref_twain
  unit_clear_faults
  unit_delay 0
  road_settings small
  start_scan "$name" "${settings[@]}"
  wait_scan 180
  if [ "$scan_rc" = 0 ] && pages_equal "$ref" "$name" >/dev/null && [ -e "$out/$name-0001.tif" ] &&
    [ ! -e "$out/$name-0002.tif" ]; then
    clean=good
  else
    clean="BAD($(scan_code "$name"))"
  fi
  clean_leaks "$name"
}

# Files a clean batch's process left in the temporary folder or the spool
# beyond those after the long batch's first pages: sets leaks.
clean_leaks() {
  local name=$1 p temp spool
  p=$(last_probe "$name")
  temp=$(probe_field "$p" temp)
  spool=$(probe_field "$p" spool)
  leaks=none
  if [ -n "$temp" ] && { [ "$temp" -gt "$base_temp" ] || [ "$spool" -gt "$base_spool" ]; }; then
    leaks="temp +$((temp - base_temp)) spool +$((spool - base_spool))"
  fi
}

# One fault row: name, expected code, what the scan saw, time to it, and the
# clean batch that follows (default: the flatbed's).
finish_row() {
  local name=$1 expected=$2 seen=$3 took=$4 clean_fn=${5:-clean_batch}
  "$clean_fn" "$name-clean"
  # A row that ends with success hands out a page: it must be the test page.
  if [ "$seen" = "$kOk" ] && [ -e "$out/$name-0001.tif" ] && ! page_right "$name" "$out/$name-0001.tif"; then
    seen="$seen/page-wrong"
  fi
  row "$name" "$expected" "$seen" "$took" "$clean" "$leaks"
  if [ "$seen" != "$expected" ] || [ "$clean" != good ] || [ "$leaks" != none ]; then
    failed=1
    note "row $name: expected $expected, saw $seen, next batch $clean, leaks $leaks"
  fi
}

wanted() {
  [ "$faults" = all ] && return 0
  [[ ",${faults// /,}," == *",$1,"* ]]
}

# --- the long batch ---------------------------------------------------------
note "long batch: $pages pages in one process"
t0=$(now)
start_scan long "${small[@]}" --batches "$pages"
wait_scan $((120 + pages * 20))
long_took=$(since "$t0")
ref_small="$out/long-0001.tif"
got=$(ls "$out"/long-*.tif 2>/dev/null | wc -l)
if [ "$scan_rc" != 0 ] || [ "$got" -ne "$pages" ]; then
  note "long batch: exit $scan_rc, $got of $pages pages"
  failed=1
fi
pages_equal "$ref_small" long || failed=1
page_right long "$ref_small" || failed=1
long_leaks=$(leaks_of "$out/long.log")
[ "$long_leaks" = none ] || failed=1
first=$(grep '^probe:' "$out/long.log" | sed -n '10p;1p' | tail -1)
base_temp=$(probe_field "$first" temp)
base_spool=$(probe_field "$first" spool)
base_temp=${base_temp:-0} base_spool=${base_spool:-0}
note "long batch: $got pages in ${long_took} s, leaks: $long_leaks"
grep '^probe:' "$out/long.log" | sed -n '1p;10p;$p'

jpeg_pages=$(( pages / 10 > 3 ? pages / 10 : 3 ))
start_scan longjpeg "${jpeg[@]}" --batches "$jpeg_pages"
wait_scan $((120 + jpeg_pages * 20))
got=$(ls "$out"/longjpeg-[0-9]* 2>/dev/null | wc -l)
jpeg_ref=$(ls "$out"/longjpeg-0001.* 2>/dev/null | head -1)
[ "$scan_rc" = 0 ] && [ "$got" -eq "$jpeg_pages" ] || { note "JPEG batch: exit $scan_rc, $got pages"; failed=1; }
# The encoder is deterministic: equal input gives equal bytes (within any PSNR).
pages_equal "$jpeg_ref" longjpeg || failed=1
jpeg_leaks=$(leaks_of "$out/longjpeg.log")
[ "$jpeg_leaks" = none ] || failed=1
note "JPEG batch: $got pages, leaks: $jpeg_leaks"

# --- the feeder road -----------------------------------------------------------
# With the feeder control and the simulated host driver installed: the
# feeder's place (tag 2177 = 2) through Hopper.dll to KS3482V.pxn, whose
# hopper and faults are set in its settings key. The window lies below the
# row of ink squares that marks each sheet's number, so every page of the
# batch is the same and must equal the first.
host_key='HKCU\Software\ISIS Simulated Host\KS3482V'
# The installed Hopper.dll is the feeder control (not the interim stand-in)
# when it exports the mini driver.
feeder_installed=0
grep -qa FeederMiniDrv "$WINEPREFIX/drive_c/Program Files/Norvi Electronics/PLT470/Hopper.dll" 2>/dev/null &&
  [ -e "$WINEPREFIX/drive_c/windows/KS3482V.pxn" ] && feeder_installed=1
feeder=(--tag 2177=2 --resolution 150 --mode gray --area 0,40,600,760)
# The host's settings anew: host_reset [NAME=DWORD ...] empties the key and
# sets the values given, in one Wine process (each is a process start).
host_reset() {
  local key=${host_key/HKCU/HKEY_CURRENT_USER} pair
  {
    printf 'REGEDIT4\n\n[-%s]\n' "$key"
    [ $# = 0 ] || printf '\n[%s]\n' "$key"
    for pair in "$@"; do printf '"%s"=dword:%08x\n' "${pair%%=*}" "${pair#*=}"; done
  } >"$out/host.reg"
  wine reg import "$out_w\\host.reg" >/dev/null 2>&1 || true
}
# host_read reads the host's settings once; host_get NAME is a DWORD of
# them, "-" when absent.
host_values=
host_read() { host_values=$(wine reg query "$host_key" 2>/dev/null | tr -d '\r'); }
host_get() {
  local v
  v=$(awk -v n="$1" '$1 == n { print $3 }' <<<"$host_values")
  [ -n "$v" ] && echo $((v)) || echo -
}
feeder_pages=0 feeder_took=- feeder_leaks=-
if [ "$feeder_installed" = 1 ]; then
  feeder_pages=$pages
  note "feeder batch: $feeder_pages sheets in one batch"
  host_reset Sheets="$feeder_pages"
  t0=$(now)
  start_scan feeder "${feeder[@]}"
  wait_scan $((120 + feeder_pages * 20))
  feeder_took=$(since "$t0")
  ref_feeder="$out/feeder-0001.tif"
  got=$(ls "$out"/feeder-[0-9]*.tif 2>/dev/null | wc -l)
  host_read
  left=$(host_get Sheets)
  if [ "$scan_rc" != 0 ] || [ "$got" -ne "$feeder_pages" ] || [ "$left" != 0 ]; then
    note "feeder batch: exit $scan_rc, $got of $feeder_pages pages, sheets left $left"
    failed=1
  fi
  pages_equal "$ref_feeder" feeder || failed=1
  feeder_leaks=$(leaks_of "$out/feeder.log")
  [ "$feeder_leaks" = none ] || failed=1
  note "feeder batch: $got pages in ${feeder_took} s, leaks: $feeder_leaks"
  grep '^probe:' "$out/feeder.log" | sed -n '1p;10p;$p'
else
  note "feeder road not installed: no feeder rows"
fi

# --- the TWAIN road ------------------------------------------------------------
# twainscan opens the installed PLT470.ds through TWAINDSM.dll once and runs
# its sessions one after the other (a flatbed session is one page), each page
# by the row's transfer: native and memory pages written by twainscan, file
# pages by the data source. Every page must equal the first of its row.
twain_installed=0
[ -e "$WINEPREFIX/drive_c/windows/twain_32/Norvi/PLT470.ds" ] &&
  grep -qa -- '--cancel-after' "$tools/twainscan.exe" 2>/dev/null && twain_installed=1
twain_summary=()
twain_batch() {  # name, pages, settings...
  local name=$1 n=$2 t took got ref leaks
  shift 2
  note "TWAIN batch $name: $n pages in one process"
  t=$(now)
  road=twain start_scan "$name" "$@" --batches "$n"
  wait_scan $((120 + n * 20))
  took=$(since "$t")
  got=$(ls "$out/$name-"[0-9]* 2>/dev/null | wc -l)
  ref=$(ls "$out/$name-0001."* 2>/dev/null | head -1)
  if [ "$scan_rc" != 0 ] || [ "$got" -ne "$n" ] || [ -z "$ref" ]; then
    note "TWAIN batch $name: exit $scan_rc ($(road=twain scan_code "$name")), $got of $n pages"
    failed=1
  fi
  pages_equal "${ref:-/nonexistent}" "$name" || failed=1
  leaks=$(leaks_of "$out/$name.log")
  [ "$leaks" = none ] || failed=1
  twain_summary+=("TWAIN $name: $got of $n pages, ${took} s, leaks: $leaks")
  note "TWAIN batch $name: $got pages in ${took} s, leaks: $leaks"
  grep '^probe:' "$out/$name.log" | sed -n '1p;10p;$p'
}
twain_pages=0 twain_other=0
if [ "$twain_installed" = 1 ]; then
  twain_pages=$pages
  twain_other=$(( pages / 10 > 3 ? pages / 10 : 3 ))
  # The short form: a few pages only.
  [ "$short" = 1 ] && twain_pages=3 twain_other=2
  twain_batch twain-native "$twain_pages" "${twain_small[@]}" --xfer native
  ref_twain="$out/twain-native-0001.tif"
  twain_batch twain-file "$twain_other" "${twain_small[@]}" --xfer file --format tiff
  twain_batch twain-memory "$twain_other" "${twain_small[@]}" --xfer memory --memory handle
else
  note "TWAIN road not installed (or twainscan without --probe): no TWAIN rows"
fi

# --- the fault rows ---------------------------------------------------------
: >"$table"
row fault expected seen "time s" "next batch" leaks
row ---------------------- --------- --------- ------- ---------- --------------

# A fault in the middle of the A4 page: the unit slows its image READs so
# that the command lands while the page is under way. The page is six READs;
# the fault is armed once two are served, and each of the four left takes
# 1.5 s: each control command is a Wine process of its own, slow under load
# (at 0.4 s a READ the page once ended before the fault came).
mid_page_fault() {  # name, expected, control command...
  local name=$1 expected=$2
  shift 2
  orv_unit_control clear-log >/dev/null
  unit_delay 1500
  road_settings big
  start_scan "$name" "${settings[@]}"
  if ! wait_reads 2; then
    wait_scan 60
    finish_row "$name" "$expected" "early:$(scan_code "$name")" -
    return
  fi
  local t
  t=$(now)
  if [ "$1" = kill ]; then
    kill -9 "$scan_pid" 2>/dev/null
    wait "$scan_pid" 2>/dev/null
    scan_rc=killed
  else
    unit_arm "$@"
    unit_delay 0
    wait_scan 120
  fi
  local took seen
  took=$(since "$t")
  if [ "$scan_rc" = killed ]; then seen=killed; else seen=$(scan_code "$name"); fi
  case "$1" in
    unplug) orv_unit_control replug >/dev/null ;;
    lock) orv_unit_control lock off >/dev/null ;;
  esac
  finish_row "$name" "$expected" "$seen" "$took"
}

# The user's cancel while the unit serves the A4 page's image READs, on the
# installed road: isisscan --cancel-when cancels the page once a file appears,
# made here after the unit's first image READ (of six, 1.5 s each: the
# cancel has seconds to land). The batch ends with -4526, the unit served
# less than the page (its bytes: the window's 2480 x 3508 gray pixels at the
# least) and was released after its last image READ.
cancel_reads_row() {
  local name=cancel-reads go="$out/cancel-reads.go" t seen took
  rm -f "$go"
  orv_unit_control clear-log >/dev/null
  unit_delay 1500
  road_settings big
  start_scan "$name" "${settings[@]}" --cancel-when "$out_w\\cancel-reads.go"
  if ! wait_reads 1; then
    wait_scan 60
    finish_row "$name" $kCancelled "early:$(scan_code "$name")" -
    return
  fi
  t=$(now)
  : >"$go"
  wait_scan 120
  seen=$(scan_code "$name")
  took=$(since "$t")
  unit_delay 0
  orv_unit_control log >"$out/$name.unit.log" 2>&1
  tr -d '\r' <"$out/$name.unit.log" | awk -v page=$((2480 * 3508)) '
    / cdb 28 00 00 / { last = NR; for (i = 1; i < NF; ++i) if ($i == "in") { split($(i + 1), n, "/"); served += n[1] } }
    / cdb 17 / { release = NR }
    END { exit !(last > 0 && release > last && served < page) }' || seen="$seen/unit-not-stopped"
  ! ls "$out/$name-"[0-9]* >/dev/null 2>&1 || seen="$seen/page-written"
  finish_row "$name" $kCancelled "$seen" "$took"
}

if wanted unplug-before; then
  orv_unit_control unplug >/dev/null
  t=$(now)
  start_scan unplug-before "${small[@]}"
  wait_scan 120
  seen=$(scan_code unplug-before)
  took=$(since "$t")
  orv_unit_control replug >/dev/null
  finish_row unplug-before $kStartFailed "$seen" "$took"
fi
wanted unplug-mid && mid_page_fault unplug-mid $kReadDefault unplug
wanted lock-mid && mid_page_fault lock-mid $kLocked lock on

# Injected sense: every key of the sense map, with an ASC the table does not
# name so that the key decides. Every key fails the page with the read error:
# keys 0 (NO SENSE) and 6 (UNIT ATTENTION) decode to status 0, but the READ
# that met them read nothing, and lines never read are no page.
sense_row() {  # key, when (first|mid)
  local key=$1 when=$2 name="sense-$1-$2" skip=0 expected=$kReadDefault
  [ "$road" = twain ] && name="twain-$name" expected=$kTwReadFailed
  [ "$when" = mid ] && skip=1
  orv_unit_control clear-log >/dev/null
  unit_arm sense "$key" 0x99 0 0x28 0 "$skip"
  local t
  t=$(now)
  road_settings small
  # The TWAIN road reads the small page in one image READ: mid-page needs the big one.
  [ "$road" = twain ] && [ "$when" = mid ] && road_settings big
  start_scan "$name" "${settings[@]}"
  wait_scan 120
  local seen took
  seen=$(scan_code "$name")
  took=$(since "$t")
  # What the unit answered, for a row that went another way than expected.
  [ "$seen" = "$expected" ] || orv_unit_control log >"$out/$name.unit.log" 2>&1
  finish_row "$name" "$expected" "$seen" "$took"
}
sense_keys=(0 1 2 3 4 5 6 8 11 7)
# The short form: one key that fails the page, one that decodes to success.
[ "$short" = 1 ] && sense_keys=(3 6)
turn=0
for key in "${sense_keys[@]}"; do
  if [ "$short" = 1 ]; then
    if [ $((turn++ % 2)) = 0 ]; then
      wanted sense-first && sense_row "$key" first
    else
      wanted sense-mid && sense_row "$key" mid
    fi
  else
    wanted sense-first && sense_row "$key" first
    wanted sense-mid && sense_row "$key" mid
  fi
done

if wanted slow; then
  unit_delay 1500
  t=$(now)
  road_settings small
  start_scan slow "${settings[@]}"
  wait_scan 180
  seen=$(scan_code slow)
  took=$(since "$t")
  pages_equal "$ref_small" slow >/dev/null && [ -e "$out/slow-0001.tif" ] || seen="$seen/page-bad"
  finish_row slow $kOk "$seen" "$took"
fi

# Silent unit: the second image READ gets no answer, and the unit stays
# silent. The USB transport gives each transfer up after 60 s (its bound), so
# the page must end by itself with the read error while the unit is still
# silent; a page still waiting past the bound and its margin is a hang. The
# unit is freed afterwards either way (its own give-up ends the hung case).
if wanted silent; then
  silent_bound="${SOAK_SILENT_SECONDS:-120}"
  orv_unit_control clear-log >/dev/null
  unit_arm fault silent 0x28 0 1
  start_scan silent "${small[@]}"
  if wait_reads 2; then
    t=$(now)
    wait_scan "$silent_bound" keep
    took=$(since "$t")
    if [ "$scan_rc" = hang ]; then
      seen=hang
      unit_clear_faults
      wait_scan 120
    else
      seen="$(scan_code silent)"
      unit_clear_faults
    fi
  else
    wait_scan 60
    unit_clear_faults
    seen="early:$(scan_code silent)" took=-
  fi
  finish_row silent "$kReadDefault" "$seen" "$took"
fi

if wanted power-on; then
  unit_arm power-on
  t=$(now)
  road_settings small
  start_scan power-on "${settings[@]}"
  wait_scan 120
  seen=$(scan_code power-on)
  took=$(since "$t")
  pages_equal "$ref_small" power-on >/dev/null && [ -e "$out/power-on-0001.tif" ] || seen="$seen/page-bad"
  finish_row power-on $kOk "$seen" "$took"
fi

# Full disk at the spool. "LowMemoryMode" spools every page to a "big*.tmp"
# file in the temporary folder (the spool's other reason, a colour page above
# 600 dpi under the TWAIN bridge, is not on this road). The scanning process
# may write no file beyond 512 KB: the A4 page (1 MB and more spooled) is cut
# short there, as on a full volume. Its code is -4509, the spool file is
# gone, and the driver's box with the file error was shown (and answered).
if wanted full-disk; then
  low_memory='HKCU\SOFTWARE\Norvi Electronics Inc.\XB360'
  wine reg add "$low_memory" /v LowMemoryMode /t REG_DWORD /d 1 /f >/dev/null 2>&1
  temp_u="$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')")"
  spools_before=$(ls "$temp_u" 2>/dev/null | grep -ci '^big.*\.tmp$')
  t=$(now)
  scan_file_limit_kb=512 start_scan full-disk --answer-boxes "${big[@]}"
  wait_scan 180
  seen=$(scan_code full-disk)
  took=$(since "$t")
  wine reg delete "$low_memory" /v LowMemoryMode /f >/dev/null 2>&1
  spools_after=$(ls "$temp_u" 2>/dev/null | grep -ci '^big.*\.tmp$')
  [ "$spools_after" -le "$spools_before" ] || seen="$seen/spool-left"
  grep -q '^box: .*big.*\.tmp: ' "$out/full-disk.log" || seen="$seen/no-box"
  finish_row full-disk $kDiskFull "$seen" "$took"
fi

wanted killed-mid && mid_page_fault killed-mid killed kill
wanted cancel-reads && cancel_reads_row
if wanted cancel-mid; then
  t=$(now)
  start_scan cancel-mid "${small[@]}" --cancel-after 20000
  wait_scan 120
  seen=$(scan_code cancel-mid)
  took=$(since "$t")
  finish_row cancel-mid $kCancelled "$seen" "$took"
fi

# Feeder faults: a jam mid-page on sheet 2 keeps page 1 and uses the sheet
# up; a double feed on sheet 2 ends the batch with the sheet left in the
# hopper; an empty hopper on the feeder's place is a batch without pages.
# Each is followed by a clean feeder batch of two sheets (pages equal to the
# feeder batch's first page).
feeder_clean_batch() {
  local name=$1
  host_reset Sheets=2
  start_scan "$name" "${feeder[@]}"
  wait_scan 180
  host_read
  if [ "$scan_rc" = 0 ] && pages_equal "$ref_feeder" "$name" >/dev/null && [ -e "$out/$name-0002.tif" ] &&
    [ ! -e "$out/$name-0003.tif" ] && [ "$(host_get Sheets)" = 0 ]; then
    clean=good
  else
    clean="BAD($(scan_code "$name"))"
  fi
  clean_leaks "$name"
}
feeder_row() {  # name, expected code, fault value ("" for none), pages kept, sheets left
  local name=$1 expected=$2 fault=$3 kept=$4 left=$5
  local values=()
  [ "$name" != feeder-empty ] && values+=(Sheets=3)
  [ -n "$fault" ] && values+=("$fault=2")
  host_reset "${values[@]}"
  local t seen took got
  t=$(now)
  start_scan "$name" "${feeder[@]}"
  wait_scan 120
  seen=$(scan_code "$name")
  took=$(since "$t")
  got=$(ls "$out/$name-"[0-9]*.tif 2>/dev/null | wc -l)
  host_read
  [ "$got" = "$kept" ] && pages_equal "$ref_feeder" "$name" >/dev/null || seen="$seen/pages-$got"
  [ "$(host_get Sheets)" = "$left" ] || seen="$seen/sheets-$(host_get Sheets)"
  [ -z "$fault" ] || [ "$(host_get "$fault")" = - ] || seen="$seen/fault-kept"
  finish_row "$name" "$expected" "$seen" "$took" feeder_clean_batch
}
if [ "$feeder_installed" = 1 ]; then
  wanted feeder-jam && feeder_row feeder-jam $kPaperJam JamSheet 1 1
  wanted feeder-double-feed && feeder_row feeder-double-feed $kDoubleFeed DoubleFeedSheet 1 2
  wanted feeder-empty && feeder_row feeder-empty $kFeederEmpty "" 0 -
  host_reset
fi

# TWAIN faults, each followed by a clean native page equal to the TWAIN
# batch's first. The short form runs two of them.
twain_wanted() {
  if [ "$short" = 1 ] && [ "$faults" = all ]; then
    [ "$1" = twain-sense-mid ] || [ "$1" = twain-cancel-mid ]
    return
  fi
  wanted "$1"
}
if [ "$twain_installed" = 1 ]; then
  road=twain
  if twain_wanted twain-unplug-before; then
    orv_unit_control unplug >/dev/null
    t=$(now)
    road_settings small
    start_scan twain-unplug-before "${settings[@]}"
    wait_scan 120
    seen=$(scan_code twain-unplug-before)
    took=$(since "$t")
    orv_unit_control replug >/dev/null
    finish_row twain-unplug-before $kTwUnplugged "$seen" "$took"
  fi
  twain_wanted twain-unplug-mid && mid_page_fault twain-unplug-mid $kTwReadFailed unplug
  twain_wanted twain-sense-first && sense_row 3 first
  twain_wanted twain-sense-mid && sense_row 3 mid
  # The application ends the memory transfer after 20000 bytes: no page file,
  # nothing pending.
  if twain_wanted twain-cancel-mid; then
    t=$(now)
    start_scan twain-cancel-mid "${twain_small[@]}" --xfer memory --cancel-after 20000
    wait_scan 120
    seen=$(scan_code twain-cancel-mid)
    took=$(since "$t")
    [ "$scan_rc" = 5 ] || seen="$seen/exit$scan_rc"
    ! ls "$out"/twain-cancel-mid-[0-9]* >/dev/null 2>&1 || seen="$seen/page-written"
    finish_row twain-cancel-mid $kTwCancelled "$seen" "$took"
  fi
  twain_wanted twain-killed-mid && mid_page_fault twain-killed-mid killed kill
  road=isis
fi

mark "end"
move_logs
echo
note "long batch: $pages pages, ${long_took} s, leaks: $long_leaks; JPEG: $jpeg_pages pages, leaks: $jpeg_leaks"
[ "$feeder_installed" = 1 ] && note "feeder batch: $feeder_pages sheets, ${feeder_took} s, leaks: $feeder_leaks"
for line in "${twain_summary[@]}"; do note "$line"; done
cat "$table"
if [ "$failed" = 0 ]; then note "soak passed"; else note "soak FAILED (see $out)"; fi
exit $failed
