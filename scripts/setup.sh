#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (as root).
# Idempotent: every step checks first and does nothing when it is done.
set -euo pipefail

log() { echo "[setup] $*"; }
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

need_update=0
ensure_arch_i386() {
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
    need_update=1
  fi
}

# qemu 10 (bookworm-backports) runs 32-bit Wine where the kernel cannot run
# 32-bit code itself; qemu 7.2 of bookworm cannot.
ensure_backports() {
  local f=/etc/apt/sources.list.d/orv-bookworm-backports.sources
  if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "adding bookworm-backports"
    $SUDO tee "$f" >/dev/null <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    need_update=1
  fi
}

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

PACKAGES=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev
          binutils-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth x11-utils
          cmake ninja-build googletest make file
          # What the scripts call beyond a minimal system's tools: pgrep and
          # pkill (the session and test scripts), git (scripts/ci-time.sh).
          procps git
          # The compiler cache (scripts/env.sh): a clone on the same machine builds warm.
          ccache
          # The native builds of the portable cores: clang with its sanitizer
          # and libFuzzer runtimes, and the symbolizer for readable reports.
          clang-14 libclang-rt-14-dev llvm-14
          # The benchmarks' cores as the DLLs are built: the host's GCC of
          # mingw-w64's version (bench/README.md).
          g++-12
          # LLVM's linker: the native trees link faster with it.
          lld-14
          # orvjpeg.dll's encoder is built from Debian's libjpeg-turbo source
          # package: apt-get source needs dpkg-dev, its SIMD code nasm.
          nasm dpkg-dev
          # Fonts the direction recognition's test pages are written with.
          fonts-dejavu-core fonts-liberation
          # Wine's own fonts: its symbol font draws the title bars' buttons
          # (scripts/prefix.sh puts it in the prefix; wine only recommends it).
          fonts-wine
          # The open libraries the clean-up benches link beside orvip's core
          # (bench/ipbinres, bench/orvipcleanup; never a deliverable), found
          # by pkg-config; unpaper runs as a program there.
          pkg-config libopencv-dev libleptonica-dev unpaper)

# Can this kernel run 32-bit programs? A 93-byte i386 program that only exits
# tells. If not, 32-bit programs are handed to qemu-i386 before anything
# 32-bit is installed (package scripts of the i386 packages run such programs).
native32_ok() {
  local probe
  probe=$(mktemp)
  echo 'f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhdAAAAXQAAAAUAAAAAEAAAuAEAAAAx282A' \
    | base64 -d >"$probe"
  chmod +x "$probe"
  local rc=0
  "$probe" >/dev/null 2>&1 || rc=1
  rm -f "$probe"
  return $rc
}

ensure_qemu_for_32bit() {
  native32_ok && return 0
  local qemu_ver
  qemu_ver=$(dpkg-query -W -f='${Version}' qemu-user-static 2>/dev/null || true)
  case "$qemu_ver" in
    1:[89]*|1:1[0-9]*) ;;
    *)
      log "installing qemu-user-static from bookworm-backports (32-bit code cannot run natively here)"
      DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
        -t bookworm-backports qemu-user-static >/dev/null ;;
  esac
  if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
    $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  local kind name type
  for kind in exec:02 dyn:03; do
    name="orv-i386-${kind%%:*}"; type="${kind##*:}"
    [ -e "/proc/sys/fs/binfmt_misc/$name" ] && echo -1 | $SUDO tee "/proc/sys/fs/binfmt_misc/$name" >/dev/null
    echo ":$name:M::${magic}\x${type}\x00\x03\x00:${mask}:/usr/bin/qemu-i386-static:F" \
      | $SUDO tee /proc/sys/fs/binfmt_misc/register >/dev/null
  done
  native32_ok || { echo "[setup] 32-bit programs still do not run" >&2; exit 1; }
  log "32-bit programs run through qemu-i386"
}

# Source packages (libjpeg-turbo for orvjpeg.dll) come from bookworm's deb-src.
ensure_deb_src() {
  local f=/etc/apt/sources.list.d/orv-bookworm-src.sources
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "adding bookworm's source packages"
    $SUDO tee "$f" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    need_update=1
  fi
  ls /var/lib/apt/lists/ 2>/dev/null | grep -q '_source_Sources' || need_update=1
}

ensure_arch_i386
ensure_backports
ensure_deb_src
if [ $need_update -eq 1 ] || [ ! -d /var/lib/apt/lists ] || [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -i backports)" ]; then
  log "apt-get update"
  $SUDO apt-get update -qq
  need_update=0
fi
ensure_qemu_for_32bit
missing=$(missing_packages "${PACKAGES[@]}")
if [ -n "$missing" ]; then
  log "installing:" $missing
  # With recommends: Wine needs its fonts and libraries for windows and dialogs.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing >/dev/null
fi
/usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "[setup] Wine's 32-bit loader does not start" >&2; exit 1; }
# libjpeg-turbo from its source package, for both kinds of tree (cached in build/).
bash "$(dirname "$0")/libjpeg-turbo.sh"
log "ready"
