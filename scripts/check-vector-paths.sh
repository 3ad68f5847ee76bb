#!/usr/bin/env bash
# Every vector path a DLL's dispatch offers holds the instructions it is
# named for: each function its core's sources declare ORV_AVX2_ENTRY holds a
# ymm instruction in the built DLL, each ORV_SSE41_ENTRY one an SSE4.1
# instruction and no AVX one (an SSE4.1 processor would fault on it). The
# functions are found by their names in the DLL's symbol table (GCC's
# clones of a function, ".constprop" and the like, count as the function;
# each template instance must pass on its own); a declared path the DLL does
# not carry fails too.
#
#   check-vector-paths.sh <dll> <core source folder>... -- <name>...
#
# The names after -- must be among the declared paths: a guard against the
# scan of the sources missing a path the dispatch is known to offer.
set -euo pipefail
dll="$1"
shift
folders=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do folders+=("$1"); shift; done
[ $# -gt 0 ] && shift
required=("$@")
objdump=i686-w64-mingw32-objdump
name=$(basename "$dll")
[ -f "$dll" ] || { echo "$name: not built"; exit 1; }

# "AVX2 Name" / "SSE41 Name" for each entry the sources declare: the macro,
# attributes, the return type, then the function's name and its parenthesis.
declared=$(grep -hoE 'ORV_(AVX2|SSE41)_ENTRY([[:space:]]+__attribute__\(\([^)]*\)\))*[^;{(=]*\(' "${folders[@]/%//}"*.cpp \
  | sed -E 's/__attribute__\(\([^)]*\)\)//g; s/^ORV_(AVX2|SSE41)_ENTRY.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\($/\1 \2/' \
  | sort -u)
if [ -z "$declared" ]; then
  echo "$name: no vector path declared in ${folders[*]}"
  exit 1
fi
failed=0
for want in "${required[@]}"; do
  if ! grep -qE " $want\$" <<<"$declared"; then
    echo "$name: $want is not declared as a vector path (ORV_AVX2_ENTRY, ORV_SSE41_ENTRY) in ${folders[*]}"
    failed=1
  fi
done

# Per function of the DLL (its demangled label with the clone suffix taken
# off): its unqualified name, whether it holds a ymm register, an SSE4.1
# instruction, an AVX (VEX-encoded) instruction. Tab-separated.
sse41='pmulld|pmuldq|pminsb|pminsd|pminuw|pminud|pmaxsb|pmaxsd|pmaxuw|pmaxud|pblendw|pblendvb|blendps|blendpd|blendvps|blendvpd|pmovzx[bwd][wdq]|pmovsx[bwd][wdq]|packusdw|pcmpeqq|ptest|pextr[bdq]|pinsr[bdq]|extractps|insertps|round[ps][sd]|dpp[sd]|mpsadbw|phminposuw|movntdqa'
functions=$("$objdump" -d -C --no-show-raw-insn "$dll" | awk -v sse41="^($sse41)\$" '
  function flush() {
    if (label != "") printf "%s\t%s\t%d\t%d\t%d\n", label, short, ymm, sse, vex
  }
  # The unqualified name: parameters, template arguments and scopes off.
  function unqualified(l,   s, i, depth, c) {
    gsub(/\(anonymous namespace\)/, "anonymous", l)
    sub(/ \[clone [^]]*\]$/, "", l)
    s = l
    i = index(s, "(")
    if (i > 0) s = substr(s, 1, i - 1)
    while (s ~ />$/) {
      depth = 0
      for (i = length(s); i > 0; --i) {
        c = substr(s, i, 1)
        if (c == ">") ++depth
        else if (c == "<" && --depth == 0) break
      }
      s = substr(s, 1, i - 1)
    }
    sub(/.*[: ]/, "", s)
    return s
  }
  /^[0-9a-f]+ <.*>:$/ {
    flush()
    label = $0
    sub(/^[0-9a-f]+ </, "", label); sub(/>:$/, "", label)
    short = unqualified(label)
    sub(/ \[clone [^]]*\]$/, "", label)
    ymm = sse = vex = 0
    next
  }
  label != "" && /^ *[0-9a-f]+:\t/ {
    split($0, part, "\t")
    text = part[2]
    mnemonic = text
    sub(/[ \t].*/, "", mnemonic)
    if (text ~ /%ymm/) ymm = 1
    if (mnemonic ~ sse41) sse = 1
    if (mnemonic ~ /^v/ && mnemonic != "verr" && mnemonic != "verw") vex = 1
  }
  END { flush() }')

while read -r level fn; do
  rows=$(awk -F'\t' -v fn="$fn" '$2 == fn' <<<"$functions")
  if [ -z "$rows" ]; then
    echo "$name: $fn (${level/SSE41/SSE4.1} path) is not in the DLL's symbol table"
    failed=1
    continue
  fi
  # One verdict per function (template instance), its clones together.
  verdicts=$(awk -F'\t' -v level="$level" '
    { ymm[$1] += $3; sse[$1] += $4; vex[$1] += $5 }
    END {
      for (f in ymm) {
        if (level == "AVX2") ok = ymm[f] > 0
        else ok = sse[f] > 0 && vex[f] == 0
        why = level == "AVX2" ? "no ymm instruction" : (vex[f] > 0 ? "an AVX instruction" : "no SSE4.1 instruction")
        print (ok ? "ok" : "FAIL") "\t" f "\t" why
      }
    }' <<<"$rows" | sort -k2)
  shown=${level/SSE41/SSE4.1}
  while IFS=$'\t' read -r verdict f why; do
    if [ "$verdict" = ok ]; then
      echo "$name: $shown path $f: ok"
    else
      echo "$name: $shown path $f holds $why"
      failed=1
    fi
  done <<<"$verdicts"
done <<<"$declared"
exit $failed
