#!/usr/bin/env bash
# The page latency of flatbed pages through the whole installed stack:
# isisscan asks PLT470.pxn for a 300 dpi colour page with deskew and JPEG
# (PLT470.pxn -> magpie -> Glassbed -> robin -> kestrel -> the simulated
# unit) as `make demo` does (the page laid turned by 3 degrees and
# straightened, the largest page), and for an A4 300 dpi 1-bit page with speck
# removal and dot erase, each PAGELATENCY_RUNS times (default 3), each run a
# fresh isisscan process (the batch ends at its second page request). The
# emulation factor of the steps' bench serves both pages. From the time
# stamps of that process's log:
#   whole page: isisscan's "page 1 asked for" to its "page 1 last byte written";
#   unit's read: Glassbed's SCAN thread from "CScanProcess::scan() start" to
#                "CScanProcess::post_scan() end" (the page and, when lamp removal asks for it, the back pass);
#   latency:     the end of that read to isisscan's last byte.
# The emulation factor: pagelatency_steps (the deskew and JPEG steps on the
# unit's page) natively (the build made as the DLLs are, GCC) and as the
# i686 build under Wine; the smaller of the
# two steps' ratios counts. Goal: median latency / factor below
# PAGELATENCY_GOAL_SECONDS (default 0.5, "well under a second"), and every
# run's page the unit's test page as designed (pagecheck.exe, as `make demo`
# judges its pages): a page that is not counts as a missed goal.
# Run by scripts/bench.sh after the native benchmarks; needs `make build`.
# Exits 1 when the goal is missed, and prints "road failed: <why>" and exits
# 1 when the road cannot scan or time the page.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/native-env.sh"
source "$ORV_ROOT/scripts/session.sh"

runs="${PAGELATENCY_RUNS:-3}"
goal="${PAGELATENCY_GOAL_SECONDS:-0.5}"
repeat="${BENCH_REPEAT:-5}"
native_steps="$ORV_SHIPPED_BUILD/bench-bin/pagelatency_steps"
wine_steps="$ORV_BUILD/bin/pagelatency_steps.exe"
pagecheck="$ORV_BUILD/bin/pagecheck.exe"
out="$ORV_BUILD/bench-output/pagelatency"
logs="$WINEPREFIX/drive_c/NorviLogs"
# The 1-bit page's window: A4 (2480 x 3508) at 300 dpi. The colour page is
# the demo's deskew run: the unit's test page laid turned by 3 degrees and
# straightened, the largest page (the glass's width in whole blocks, 2544 x
# 3508 at 300 dpi) as isisscan's --deskew asks for it. The feeder side's
# settings (24-bit colour, JPEG, deskew, quality 80) go through the
# simulated host scanner driver's settings key.
# shellcheck disable=SC2206
tags=(${PAGELATENCY_TAGS:---tag 282=300 --tag 283=300 --tag 286=0 --tag 287=0 --tag 256=2480 --tag 257=3508})
deskew_tags=(--resolution 300 --deskew)
feeder_tags=(277=3 258=8 259=6 4176=1 4992=80)
# The 1-bit page: one sample of one bit, no compression, binary filter level 3
# (speck removal, level 2 of BinFilter) and dot erase.
bitonal_tags=(277=1 258=1 259=1 1982=3 5144=1)
product="$WINEPREFIX/drive_c/Program Files/Norvi Electronics/PLT470"
# The feeder side's values: the simulated host driver's starting tag values
# ("Tags" of its settings key, "tag=value;..."), an empty hopper.
feeder_settings() {
  local key='HKCU\Software\ISIS Simulated Host\KS3482V' IFS=';'
  wine reg delete "$key" /f >/dev/null 2>&1 || true
  wine reg add "$key" /v Tags /t REG_SZ /d "$*" /f >/dev/null 2>&1
}

echo "pagelatency: 300 dpi pages through isisscan, the demo's colour page and an A4 1-bit page (runs: $runs each)"
echo

# "whole read latency" in ms from one isisscan process's log; nothing when a mark is missing.
page_times() {
  awk '
    function ms(t,  a) { split(t, a, ":"); return ((a[1] * 60 + a[2]) * 60 + a[3]) * 1000 }
    / isisscan: page 1 asked for/ && asked == "" { asked = ms($2) }
    /CScanProcess::scan\(\) start/ && readStart == "" { readStart = ms($2) }
    /CScanProcess::post_scan\(\) end/ && readEnd == "" { readEnd = ms($2) }
    / isisscan: page 1 last byte written/ && last == "" { last = ms($2) }
    END {
      if (asked == "" || readStart == "" || readEnd == "" || last == "") exit 1
      day = 86400000
      whole = last - asked; if (whole < 0) whole += day
      read = readEnd - readStart; if (read < 0) read += day
      latency = last - readEnd; if (latency < 0) latency += day
      printf "%d %d %d\n", whole, read, latency
    }' "$1"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) exit 1; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

session=0
road_failed() {
  echo "road failed: $1 (no page latency measured)"
  echo
  if [ "$session" = 1 ]; then
    feeder_settings
    orv_session_stop
  fi
  exit 1
}

[ -x "$native_steps" ] || road_failed "$native_steps is not built (make bench builds it)"
[ -f "$wine_steps" ] || road_failed "$wine_steps is not built (make build)"
[ -f "$pagecheck" ] || road_failed "$pagecheck is not built (make build)"
[ -f "$ORV_BUILD/stage/drive_c/NorviTools/isisscan.exe" ] || road_failed "isisscan is not staged (make build)"

orv_session_start
session=1
"$ORV_ROOT/scripts/prefix.sh" >/dev/null

# The two steps natively and under Wine, the same source and page.
native=$(BENCH_REPEAT="$repeat" "$native_steps" --plain) || { echo "pagelatency_steps failed natively"; exit 1; }
emulated=$(BENCH_REPEAT="$repeat" wine "$wine_steps" --plain | tr -d '\r') || { echo "pagelatency_steps.exe failed under Wine"; exit 1; }
step_ms() { awk -v s="$2" '$1 == s { print $2 }' <<<"$1"; }
nd=$(step_ms "$native" deskew) nj=$(step_ms "$native" jpeg) wd=$(step_ms "$emulated" deskew) wj=$(step_ms "$emulated" jpeg)

factor=$(awk -v nd="$nd" -v nj="$nj" -v wd="$wd" -v wj="$wj" 'BEGIN { fd = wd / nd; fj = wj / nj; printf "%.2f", fd < fj ? fd : fj }')
printf '| step on the unit'"'"'s page | native x86_64 | i686 under Wine | ratio |\n|---|---|---|---|\n'
awk -v n="$nd" -v w="$wd" 'BEGIN { printf "| deskew (skew core, DetectWidth) | %.1f ms | %.1f ms | %.1f |\n", n, w, w / n }'
awk -v n="$nj" -v w="$wj" 'BEGIN { printf "| JPEG (swap, save_JPEG, read back) | %.1f ms | %.1f ms | %.1f |\n", n, w, w / n }'
echo
echo "Emulation factor $factor (the smaller ratio)."
echo

orv_unit_start --number 0 || road_failed "the simulated unit did not start"
mkdir -p "$out" "$logs"
isisscan="$WINEPREFIX/drive_c/NorviTools/isisscan.exe"

[ -d "$product" ] || road_failed "$product is not installed"

# One page kind, PAGELATENCY_RUNS times:
#   measure_page <label> <pagecheck options> <isisscan window tags> <feeder tag lines...>
# Prints its runs and its table; returns 1 when the goal is missed.
measure_page() {
  local label=$1 check_options=$2 window_tags=$3
  shift 3
  feeder_settings "$@"
  local wholes=() reads=() latencies=() processes=() run rc started ended marker log times page verdict
  local whole readtime latency wrong=0
  echo "$label:"
  echo
  for run in $(seq 1 "$runs"); do
    rm -f "$out"/*
    marker="$ORV_RUNDIR/pagelatency-run"
    touch "$marker"
    sleep 1  # log files are told apart by their modification time
    started=$(date +%s.%N)
    # shellcheck disable=SC2086
    wine "$isisscan" --driver PLT470 $window_tags --pages 2 --out "$(winepath -w "$out")" --prefix road \
      >"$ORV_RUNDIR/pagelatency-isisscan.log" 2>&1
    rc=$?
    ended=$(date +%s.%N)
    page=$(find "$out" -maxdepth 1 -name 'road0001.*' | head -1)
    if [ $rc -ne 0 ] || [ -z "$page" ]; then
      road_failed "isisscan ended with $rc and wrote no page ($label): $(tail -3 "$ORV_RUNDIR/pagelatency-isisscan.log" | tr '\r\n' '  ')"
    fi
    log=$(find "$logs" -maxdepth 1 -name 'isisscan_*.log' -newer "$marker" | sort | tail -1)
    [ -n "$log" ] || road_failed "isisscan wrote no log in $logs"
    times=$(page_times "$log") || road_failed "the page's marks are not all in $log"
    read -r whole readtime latency <<<"$times"
    wholes+=("$whole") reads+=("$readtime") latencies+=("$latency")
    processes+=("$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%d", (b - a) * 1000 }')")
    # The page against the test page as designed, outside the times above.
    # shellcheck disable=SC2086
    if verdict=$(cd "$out" && wine "$pagecheck" "$(basename "$page")" $check_options 2>&1 | tr -d '\r'); then
      verdict="the test page"
    else
      verdict="NOT THE TEST PAGE: $(tr '\n' ' ' <<<"${verdict#pagecheck: }")"
      wrong=1
      # Kept for a look (the next run clears the folder).
      cp "$page" "$ORV_BUILD/bench-output/pagelatency-wrong-run$run-$(basename "$page")"
    fi
    echo "run $run: whole page ${whole} ms, unit's read ${readtime} ms, latency ${latency} ms, isisscan process ${processes[-1]} ms ($(basename "$page"), $(stat -c %s "$page") bytes, $verdict)"
  done
  echo
  local m_whole m_read m_latency m_process
  m_whole=$(printf '%s\n' "${wholes[@]}" | median)
  m_read=$(printf '%s\n' "${reads[@]}" | median)
  m_latency=$(printf '%s\n' "${latencies[@]}" | median)
  m_process=$(printf '%s\n' "${processes[@]}" | median)
  awk -v f="$factor" -v whole="$m_whole" -v rd="$m_read" -v lat="$m_latency" -v proc="$m_process" \
      -v runs="$runs" -v goal="$goal" -v wrong="$wrong" '
    BEGIN {
      printf "| measure (median of %d runs) | under Wine | / emulation factor %.1f |\n|---|---|---|\n", runs, f
      printf "| isisscan process (start to exit) | %.2f s | %.3f s |\n", proc / 1000, proc / 1000 / f
      printf "| whole page (asked for to last byte) | %.2f s | %.3f s |\n", whole / 1000, whole / 1000 / f
      printf "| unit'"'"'s read (page and back pass; not in the goal) | %.2f s | %.3f s |\n", rd / 1000, rd / 1000 / f
      printf "| page latency (end of read to last byte) | %.2f s | %.3f s |\n", lat / 1000, lat / 1000 / f
      fast = lat / 1000 / f < goal
      printf "\nGoal %s: page latency / factor %.3f s %s %.2f s, %s.\n\n", fast && !wrong ? "met" : "NOT met",
             lat / 1000 / f, fast ? "<" : ">=", goal,
             wrong ? "A PAGE IS NOT THE TEST PAGE (above)" : "every page the test page as designed"
      exit fast && !wrong ? 0 : 1
    }'
}

status=0
orv_unit_control turn 3 >/dev/null || road_failed "the simulated unit did not lay its page turned"
measure_page "the 300 dpi colour page with deskew and JPEG (quality 80), as the demo scans it (laid turned by 3 degrees)" \
  "--resolution 300 --area 0,0,2544,3508 --mode colour --deskew 3 --emphasis 3" "${deskew_tags[*]}" \
  "${feeder_tags[@]}" || status=1
orv_unit_control turn 0 >/dev/null || road_failed "the simulated unit did not lay its page upright"
measure_page "the A4 300 dpi 1-bit page with speck removal (binary filter level 3) and dot erase" \
  "--resolution 300 --area 0,0,2480,3508 --mode bw --emphasis 3" "${tags[*]}" "${bitonal_tags[@]}" || status=1
feeder_settings
orv_session_stop
exit $status
