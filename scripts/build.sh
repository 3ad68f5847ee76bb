#!/usr/bin/env bash
# Configures (once), builds and stages the install image.
set -euo pipefail
source "$(dirname "$0")/env.sh"
if [ ! -f "$ORV_BUILD/build.ninja" ]; then
  cmake -S "$ORV_ROOT" -B "$ORV_BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ORV_ROOT/cmake/toolchain-i686-mingw.cmake" \
    "${ORV_LAUNCHER_FLAGS[@]}" \
    -DORV_SKIP="${ORV_SKIP:-}"
fi
cmake --build "$ORV_BUILD" -j"${ORV_BUILD_JOBS:-$(nproc)}"
rm -rf "$ORV_BUILD/stage"
cmake --install "$ORV_BUILD" --prefix "$ORV_BUILD/stage" >"$ORV_RUNDIR/install.log"
