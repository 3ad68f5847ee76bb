# Sourced by scripts/test.sh and scripts/test-all.sh: the programs that
# scripts/wine-run passed although Wine killed them on their way out, or
# ended because their first thread was gone, are named in its two logs; a
# run prints what they gained during it, so that no such pass is silent.
#     orv_wine_run_mark      (before the run)
#     orv_wine_run_report    (after it: the lines, or that there were none)
orv_wine_run_logs=("$ORV_BUILD/run/wine-run-killed.log" "$ORV_BUILD/run/wine-run-left.log")

orv_wine_run_mark() {
  orv_wine_run_marks=()
  local log lines
  for log in "${orv_wine_run_logs[@]}"; do
    lines=0
    [ ! -f "$log" ] || lines=$(wc -l <"$log")
    orv_wine_run_marks+=("$lines")
  done
}

orv_wine_run_report() {
  local i lines="" gained
  for i in "${!orv_wine_run_logs[@]}"; do
    gained=""
    [ ! -f "${orv_wine_run_logs[$i]}" ] ||
      gained=$(tail -n +"$(( ${orv_wine_run_marks[$i]:-0} + 1 ))" "${orv_wine_run_logs[$i]}")
    [ -z "$gained" ] || lines+="$gained"$'\n'
  done
  if [ -z "$lines" ]; then
    echo "[test] wine-run passed no program leniently and ended none"
    return 0
  fi
  echo "[test] programs wine-run passed leniently or ended (build/run/wine-run-killed.log, wine-run-left.log):"
  printf '%s' "$lines" | sed 's/^/[test]   /'
}
