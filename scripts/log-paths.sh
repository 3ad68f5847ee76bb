#!/usr/bin/env bash
# The log lines of a test run name source files by their own names, never by
# a path of the build machine ("../isiscore/TagAccess.cpp 92"). CTest runs
# `start STAMP` before the Wine tests and `check STAMP` after them: the check
# reads every log file the run wrote into the prefix's log folder and fails on
# a line that carries a folder before a source file or this checkout's path.
set -euo pipefail
source "$(dirname "$0")/env.sh"
mode="$1"
stamp="$2"
logs="$WINEPREFIX/drive_c/NorviLogs"

if [ "$mode" = start ]; then
  mkdir -p "$(dirname "$stamp")"
  touch "$stamp"
  exit 0
fi

[ -f "$stamp" ] || { echo "log-paths: no start stamp $stamp"; exit 1; }
[ -d "$logs" ] || { echo "log-paths: no log folder, nothing to check"; exit 0; }
# A folder separator right before a source file name, a relative climb, or
# the checkout's own folder.
source_path='[A-Za-z0-9_.+-]+[/\\][A-Za-z0-9_+-]+\.(cpp|cc|c|h|hpp|inc)([^A-Za-z0-9_]|$)|\.\.[/\\][A-Za-z0-9_]'
files=()
while IFS= read -r -d '' file; do files+=("$file"); done \
  < <(find "$logs" -maxdepth 1 -name '*.log' -newer "$stamp" -print0)
echo "log-paths: ${#files[@]} log files of this run"
[ "${#files[@]}" -gt 0 ] || exit 0
found="$(grep -a -n -E -e "$source_path" -e "$ORV_ROOT" -e "$ORV_BUILD" -- "${files[@]}" | head -20 || true)"
if [ -n "$found" ]; then
  echo "log-paths: log lines that carry a build path:"
  echo "$found"
  exit 1
fi
echo "log-paths: no build path in any line"
