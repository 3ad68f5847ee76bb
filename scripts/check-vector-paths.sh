#!/usr/bin/env bash
# Every vector path a DLL's dispatch offers holds the instructions it is
# named for: each function its core's sources declare ORV_AVX2_ENTRY holds a
# ymm instruction in the built DLL, each ORV_SSE41_ENTRY one an SSE4.1
# instruction and no AVX one (an SSE4.1 processor would fault on it), each
# ORV_SSE2_ENTRY (the path every processor the DLL runs on takes) a packed
# integer instruction on xmm registers and neither. The functions are found
# by their names in the DLL's symbol table (GCC's clones of a function,
# ".constprop" and the like, count as the function; each template instance
# must pass on its own); a declared path the DLL does not carry fails too.
# A declaration may spread over several lines (the macro, attributes, the
# return type and the name each on its own); comments are not read.
#
#   check-vector-paths.sh <dll> <core source folder>... -- <name>...
#   check-vector-paths.sh --declared <core source folder>...
#
# The names after -- must be among the declared paths: a guard against the
# scan of the sources missing a path the dispatch is known to offer.
# --declared prints the paths the sources declare ("AVX2 Name" a line) and
# reads no DLL.
set -euo pipefail

# "AVX2 Name" / "SSE41 Name" / "SSE2 Name" for each entry the sources of the
# folders declare: the macro, attributes, the return type, then the
# function's name and its parenthesis, wherever the lines break; comments
# and preprocessor lines (the macros' own definitions) are left out first.
declared_paths() {
  local folder files=()
  for folder in "$@"; do
    for file in "$folder"/*.cpp "$folder"/*.h; do [ -f "$file" ] && files+=("$file"); done
  done
  [ ${#files[@]} -gt 0 ] || return 0
  perl -0777 -ne '
    s{/\*.*?\*/}{ }gs;
    s{//[^\n]*}{}g;
    s{^[ \t]*#[^\n]*(?:\\\n[^\n]*)*}{}gm;
    s{__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)}{ }g;
    while (/\bORV_(AVX2|SSE41|SSE2)_ENTRY\b([^;{(=]*?)\b([A-Za-z_]\w*)\s*\(/g) { print "$1 $3\n" }
  ' "${files[@]}" | sort -u
}

if [ "${1:-}" = --declared ]; then
  shift
  declared_paths "$@"
  exit 0
fi

dll="$1"
shift
folders=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do folders+=("$1"); shift; done
[ $# -gt 0 ] && shift
required=("$@")
objdump=i686-w64-mingw32-objdump
name=$(basename "$dll")
[ -f "$dll" ] || { echo "$name: not built"; exit 1; }

declared=$(declared_paths "${folders[@]}")
shown_level() { case "$1" in SSE41) echo SSE4.1 ;; *) echo "$1" ;; esac; }
if [ -z "$declared" ]; then
  echo "$name: no vector path declared in ${folders[*]}"
  exit 1
fi
failed=0
for want in "${required[@]}"; do
  if ! grep -qE " $want\$" <<<"$declared"; then
    echo "$name: $want is not declared as a vector path (ORV_AVX2_ENTRY, ORV_SSE41_ENTRY, ORV_SSE2_ENTRY) in ${folders[*]}"
    failed=1
  fi
done

# Per function of the DLL (its demangled label with the clone suffix taken
# off): its unqualified name, whether it holds a ymm register, an SSE4.1
# instruction, an AVX (VEX-encoded) instruction. Tab-separated.
sse41='pmulld|pmuldq|pminsb|pminsd|pminuw|pminud|pmaxsb|pmaxsd|pmaxuw|pmaxud|pblendw|pblendvb|blendps|blendpd|blendvps|blendvpd|pmovzx[bwd][wdq]|pmovsx[bwd][wdq]|packusdw|pcmpeqq|ptest|pextr[bdq]|pinsr[bdq]|extractps|insertps|round[ps][sd]|dpp[sd]|mpsadbw|phminposuw|movntdqa'
functions=$("$objdump" -d -C --no-show-raw-insn "$dll" | awk -v sse41="^($sse41)\$" '
  function flush() {
    if (label != "") printf "%s\t%s\t%d\t%d\t%d\t%d\n", label, short, ymm, sse, vex, packed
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
    ymm = sse = vex = packed = 0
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
    if (mnemonic ~ /^p/ && text ~ /%xmm/) packed = 1
  }
  END { flush() }')

while read -r level fn; do
  rows=$(awk -F'\t' -v fn="$fn" '$2 == fn' <<<"$functions")
  if [ -z "$rows" ]; then
    echo "$name: $fn ($(shown_level "$level") path) is not in the DLL's symbol table"
    failed=1
    continue
  fi
  # One verdict per function (template instance), its clones together.
  verdicts=$(awk -F'\t' -v level="$level" '
    { ymm[$1] += $3; sse[$1] += $4; vex[$1] += $5; packed[$1] += $6 }
    END {
      for (f in ymm) {
        if (level == "AVX2") {
          ok = ymm[f] > 0
          why = "no ymm instruction"
        } else if (level == "SSE41") {
          ok = sse[f] > 0 && vex[f] == 0
          why = vex[f] > 0 ? "an AVX instruction" : "no SSE4.1 instruction"
        } else {
          ok = packed[f] > 0 && sse[f] == 0 && vex[f] == 0
          why = vex[f] > 0 ? "an AVX instruction" : sse[f] > 0 ? "an SSE4.1 instruction" : "no packed SSE2 instruction"
        }
        print (ok ? "ok" : "FAIL") "\t" f "\t" why
      }
    }' <<<"$rows" | sort -k2)
  shown=$(shown_level "$level")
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
