#!/usr/bin/env bash
# outprocess_bench.exe under Wine in the project's prefix (run by
# scripts/bench.sh after the native benchmarks; needs `make build` and the
# Windows benchmark programs, which bench.sh builds). Prints its tables; exits
# as the program does (1 when request 15 misses its goal); prints "not
# available" (exit 0) when the program is not built.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/native-env.sh"
source "$ORV_ROOT/scripts/session.sh"

program="$ORV_BUILD/bin/outprocess_bench.exe"
if [ ! -f "$program" ]; then
  echo "outprocess not available: $program is not built (make bench builds it)"
  exit 0
fi
orv_session_start
trap orv_session_stop EXIT
"$ORV_ROOT/scripts/prefix.sh" >/dev/null
wine "$program" | tr -d '\r'
exit "${PIPESTATUS[0]}"
