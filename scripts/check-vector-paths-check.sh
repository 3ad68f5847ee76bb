#!/usr/bin/env bash
# CTest's test of scripts/check-vector-paths.sh: a small DLL built here by the
# i686 compiler from a source whose vector paths are declared in every way
# the cores may write them (on one line; the macro, an attribute, the return
# type and the name on lines of their own; static; beside paths named only in
# comments), and the check must find each and judge it by its instructions;
# then the same with paths that lack their instructions, which must fail.
#
#   check-vector-paths-check.sh <i686 C++ compiler>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cxx="${1:?the i686 C++ compiler}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
bad=0
fail() { echo "FAILED: $*"; bad=1; }

# build <name> <source>: the DLL $work/<name>/paths.dll from core/Paths.cpp.
build() {
  mkdir -p "$work/$1/core"
  cat >"$work/$1/core/Paths.cpp"
  "$cxx" -O2 -msse2 -shared -I"$root/common/core" -o "$work/$1/paths.dll" "$work/$1/core/Paths.cpp" \
    || { fail "$1: the fixture did not build"; return 1; }
}

build right <<'SOURCE'
#include <immintrin.h>

#include "VectorLevel.h"

// ORV_AVX2_ENTRY void OnlyInAComment(int* p) {
/* ORV_SSE41_ENTRY int
   AlsoInAComment(const int* p) */
ORV_AVX2_ENTRY void OneLine(int* p) {
    _mm256_storeu_si256((__m256i*)p, _mm256_add_epi32(_mm256_loadu_si256((const __m256i*)p), _mm256_set1_epi32(1)));
}
ORV_AVX2_ENTRY
__attribute__((noinline))
void
OverLines(int* p,
          int n) {
    for (int i = 0; i + 8 <= n; i += 8)
        _mm256_storeu_si256((__m256i*)(p + i), _mm256_slli_epi32(_mm256_loadu_si256((const __m256i*)(p + i)), 1));
}
ORV_SSE41_ENTRY static int
NarrowOverLines(const int* p) {
    return _mm_extract_epi32(_mm_mullo_epi32(_mm_loadu_si128((const __m128i*)p), _mm_set1_epi32(3)), 2);
}
ORV_SSE2_ENTRY
void BaseOverLines(int* p) {
    _mm_storeu_si128((__m128i*)p, _mm_add_epi32(_mm_loadu_si128((const __m128i*)p), _mm_set1_epi32(2)));
}
__attribute__((used)) void* const kPaths[] = {(void*)OneLine, (void*)OverLines, (void*)NarrowOverLines,
                                               (void*)BaseOverLines};
SOURCE

build wrong <<'SOURCE'
#include <immintrin.h>

#include "VectorLevel.h"

ORV_AVX2_ENTRY
int
NoWideCode(int a) { return a * 3 + 1; }
ORV_SSE2_ENTRY ORV_SSE41 __attribute__((noinline)) void
NarrowInBase(int* p, int k) {
    _mm_storeu_si128((__m128i*)p, _mm_mullo_epi32(_mm_loadu_si128((const __m128i*)p), _mm_set1_epi32(k)));
}
__attribute__((used)) void* const kPaths[] = {(void*)NoWideCode, (void*)NarrowInBase};
SOURCE

# Every declaration read, none from a comment.
declared=$(bash "$here/check-vector-paths.sh" --declared "$work/right/core")
want=$'AVX2 OneLine\nAVX2 OverLines\nSSE2 BaseOverLines\nSSE41 NarrowOverLines'
[ "$declared" = "$want" ] || fail "declared paths: got '$declared', expected '$want'"

out=$(bash "$here/check-vector-paths.sh" "$work/right/paths.dll" "$work/right/core" -- OverLines NarrowOverLines 2>&1)
status=$?
[ $status -eq 0 ] || fail "the right paths were refused ($status): $out"
for path in "AVX2 path OneLine(" "AVX2 path OverLines(" "SSE4.1 path NarrowOverLines(" "SSE2 path BaseOverLines("; do
  grep -F "paths.dll: $path" <<<"$out" | grep -q ': ok$' || fail "no '$path...: ok' in: $out"
done

# A name the dispatch is known to offer that no declaration gives.
out=$(bash "$here/check-vector-paths.sh" "$work/right/paths.dll" "$work/right/core" -- Missing 2>&1)
[ $? -ne 0 ] && grep -qF "Missing is not declared" <<<"$out" || fail "a missing declaration passed: $out"

# Paths without their instructions, declared over several lines.
out=$(bash "$here/check-vector-paths.sh" "$work/wrong/paths.dll" "$work/wrong/core" -- 2>&1)
[ $? -ne 0 ] || fail "paths without their instructions passed: $out"
grep -q "AVX2 path NoWideCode(.*) holds no ymm instruction" <<<"$out" || fail "NoWideCode not named: $out"
grep -q "SSE2 path NarrowInBase(.*) holds an SSE4.1 instruction" <<<"$out" || fail "NarrowInBase not named: $out"

[ $bad -eq 0 ] && echo "check-vector-paths.sh reads every declaration and judges each"
exit $bad
