#!/usr/bin/env bash
# Runs every test program under Wine with one wineserver and one Xvfb.
set -euo pipefail
source "$(dirname "$0")/session.sh"
orv_session_start
"$ORV_ROOT/scripts/prefix.sh"
cd "$ORV_BUILD"
jobs="${ORV_TEST_JOBS:-$(nproc)}"
ctest --output-on-failure -j"$jobs" "$@"
