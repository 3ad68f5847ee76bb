#!/usr/bin/env bash
# libjpeg-turbo for orvjpeg.dll and its native core: Debian's source package
# (2.1.5, with Debian's patches) fetched once into build/thirdparty, then two
# static builds with the SIMD code (nasm) required: one by the i686 mingw-w64
# toolchain for the Windows tree, one by the host's clang for the native trees
# (core tests, fuzz targets, benchmarks). Each build is redone only when its
# recipe changes; nothing of it is committed.
set -euo pipefail
source "$(dirname "$0")/env.sh"

VERSION=2.1.5
TOP="${ORV_THIRDPARTY:-$ORV_BUILD/thirdparty}/libjpeg-turbo"
SRC="$TOP/src"
log() { echo "[libjpeg-turbo] $*"; }

fetch() {
  [ -f "$SRC/CMakeLists.txt" ] && return 0
  log "fetching the source package"
  rm -rf "$TOP/fetch"
  mkdir -p "$TOP/fetch"
  (cd "$TOP/fetch" && apt-get source -qq "libjpeg-turbo" >"$TOP/fetch.log" 2>&1) \
    || { cat "$TOP/fetch.log" >&2; exit 1; }
  local tree
  tree=$(find "$TOP/fetch" -maxdepth 1 -type d -name "libjpeg-turbo-$VERSION*" | head -n1)
  [ -n "$tree" ] || { log "the source package is not $VERSION:" >&2; ls "$TOP/fetch" >&2; exit 1; }
  mv "$tree" "$SRC"
  rm -rf "$TOP/fetch"
}

# build <kind> <cmake arguments...>: the static library and its headers in $TOP/<kind>.
build() {
  local kind="$1"; shift
  local prefix="$TOP/$kind" obj="$TOP/obj-$kind"
  # The recipe names files relative to the checkout, so clones and worktrees
  # sharing one third-party folder agree on it.
  local recipe="$VERSION ${*//$ORV_ROOT/.}"
  if [ -f "$prefix/lib/libjpeg.a" ] && [ "$(cat "$prefix/recipe" 2>/dev/null)" = "$recipe" ]; then
    return 0
  fi
  log "building the $kind library"
  rm -rf "$prefix" "$obj"
  cmake -S "$SRC" -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$TOP/$kind.log" 2>&1 \
    && cmake --build "$obj" --target jpeg-static -j"$(nproc)" >>"$TOP/$kind.log" 2>&1 \
    || { tail -n 40 "$TOP/$kind.log" >&2; exit 1; }
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$obj/libjpeg.a" "$prefix/lib/"
  cp "$SRC/jpeglib.h" "$SRC/jmorecfg.h" "$SRC/jerror.h" "$obj/jconfig.h" "$prefix/include/"
  echo "$recipe" >"$prefix/recipe"
  rm -rf "$obj"
}

fetch
build i686 -DCMAKE_TOOLCHAIN_FILE="$ORV_ROOT/cmake/toolchain-i686-mingw.cmake"
build native -DCMAKE_C_COMPILER="${ORV_NATIVE_CC:-clang-14}" -DCMAKE_POSITION_INDEPENDENT_CODE=ON
log "ready ($VERSION)"
