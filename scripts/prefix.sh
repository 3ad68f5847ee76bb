#!/usr/bin/env bash
# Creates the Wine prefix under build/ once, then installs the staged image into
# it on every run: files below drive_c, and the registry fragments.
#     scripts/prefix.sh [--registry-only]   (only the registry fragments)
set -euo pipefail
source "$(dirname "$0")/env.sh"

image="$ORV_BUILD/stage"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "[prefix] creating $WINEPREFIX"
  wineboot -i >"$ORV_RUNDIR/wineboot.log" 2>&1
  orv_no_joystick_bus
  wineserver -w
fi

# No window manager runs on the display of the tests and the demo. Wine's X11
# driver hands captioned windows to one and then waits up to 2 s at every hide
# or close for it to withdraw them (every closed dialog or message box cost a
# test 2 s); windows it places itself need no manager.
orv_reg_default 'HKCU\Software\Wine\X11 Driver' Managed REG_SZ N

# A program that crashes ends at once, its backtrace in its output: with the
# crash dialog on (Wine's default where a display exists) winedbg waited for
# someone to close it, and CTest for the program until its time-out.
orv_reg_default 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0

# A prefix made before the joystick bus was switched off (scripts/env.sh)
# gets it now; the next session starts without it.
orv_no_joystick_bus

# Wine's symbol font, which draws the caption buttons, lies in Wine's data
# folder (Debian's fonts-wine), but Wine reads no font from there: it names the
# folder /usr/lib/wine/../../share/wine, and a trace shows its fonts folder
# never opened. The title bars showed the letter "r" for the close glyph. The
# prefix's own Fonts folder is read: the font goes there.
wine_symbol_font=/usr/share/wine/fonts/marlett.ttf
if [ ! -f "$wine_symbol_font" ]; then
  echo "[prefix] $wine_symbol_font is missing (fonts-wine, scripts/setup.sh): title bars draw letters" >&2
elif ! cmp -s "$wine_symbol_font" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"; then
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  cp --remove-destination "$wine_symbol_font" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
fi

# Each file is replaced, not written over: a running session may have an
# installed image mapped from its file (the relay drivers in winedevice.exe
# stay loaded for the whole session), and rewriting that file in place would
# change the code under the running driver.
if [ "${1:-}" != --registry-only ] && [ -d "$image/drive_c" ]; then
  cp -r --preserve=timestamps --remove-destination "$image/drive_c/." "$WINEPREFIX/drive_c/"
fi
# The registry fragments go in as one file, in their order, from a folder the
# prefix names itself: one regedit instead of a regedit and a winepath a
# fragment (each Wine process start costs about a CPU second under emulation).
if [ -d "$image/registry" ]; then
  mkdir -p "$WINEPREFIX/drive_c/windows/temp"
  merged="$WINEPREFIX/drive_c/windows/temp/orv-image.reg"
  echo REGEDIT4 >"$merged"
  found=
  for reg in "$image"/registry/*.reg; do
    [ -e "$reg" ] || continue
    found=1
    [ "$(head -n 1 "$reg" | tr -d '\r')" = REGEDIT4 ] || { echo "[prefix] not a REGEDIT4 file: $reg" >&2; exit 1; }
    { echo; tail -n +2 "$reg"; } >>"$merged"
  done
  if [ -n "$found" ]; then
    wine regedit /S 'C:\windows\temp\orv-image.reg' >>"$ORV_RUNDIR/regedit.log" 2>&1
  fi
fi
echo "[prefix] image installed in $WINEPREFIX"
