#!/usr/bin/env bash
# The staged install image holds the files of its list (image/deliverables.txt)
# and no other, and every staged deliverable is an i686 PE image that needs no
# mingw runtime DLL.
# scripts/check-deliverables.sh STAGE LIST
set -euo pipefail
stage="$1"
list="$2"
failed=0; count=0

# The list's files, one a line ("#" comments and blank lines aside).
mapfile -t listed < <(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$list")
declare -A named=()
for f in "${listed[@]}"; do
  named["$f"]=1
  [ -f "$stage/$f" ] || { echo "missing from the image: $f"; failed=1; }
done
while IFS= read -r -d '' f; do
  f="${f#./}"
  [ -n "${named["$f"]:-}" ] || { echo "not in $list: $f"; failed=1; }
done < <(cd "$stage" && find . -type f -print0)

while IFS= read -r -d '' f; do
  count=$((count + 1))
  head=$(i686-w64-mingw32-objdump -f "$f" 2>/dev/null | grep -o 'file format pei-i386' || true)
  if [ -z "$head" ]; then echo "not an i686 PE image: $f"; failed=1; continue; fi
  if i686-w64-mingw32-objdump -p "$f" | grep -iE 'DLL Name: (libgcc|libstdc\+\+|libwinpthread)' >/dev/null; then
    echo "needs a mingw runtime DLL: $f"; failed=1
  fi
done < <(find "$stage/drive_c" -type f \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.pxn' -o -iname '*.ds' -o -iname '*.ds.org' -o -iname '*.sys' \) -print0)
echo "${#listed[@]} files listed, $count deliverables checked"
[ "$count" -gt 0 ] && [ "$failed" -eq 0 ]
