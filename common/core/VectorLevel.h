// Which vector instructions the pixel work uses: the widest that both the
// processor (with its system's register saving) and this build have code
// for, found once. Every path gives the same bytes; tests and benches lower
// the ceiling to run each one. Portable: no Windows header.
#pragma once

namespace orv::vectors {

// Ordered: a path may be used when the active level is at least its own.
enum class Level : int {
    Base = 0,    // the build's own baseline: SSE2 on x86 (the i686 pixel cores are built with it)
    Sse41 = 1,   // 16-byte vectors with byte shuffles (SSSE3), 32-bit products, blends and packs (SSE4.1)
    Avx2 = 2,    // 32-byte integer vectors; the widest an i686 build uses
    Avx512 = 3,  // 64-byte vectors with byte permutes (AVX-512 F, BW, VBMI); 64-bit builds only
};

// The widest level the processor offers, up to the build's widest.
Level Offered();

// The level in force: Offered(), or less while a ceiling holds.
Level Active();

// Sets the ceiling (at most Offered() takes effect) and answers the one
// before. For tests and benches that time or check every path.
Level Limit(Level ceiling);

// "SSE2", "SSE4.1", "AVX2", "AVX-512" (the base is named after x86's baseline).
const char* Name(Level level);

// Holds a ceiling for a scope.
class ScopedLimit {
public:
    explicit ScopedLimit(Level ceiling) : m_before(Limit(ceiling)) {}
    ~ScopedLimit() { Limit(m_before); }
    ScopedLimit(const ScopedLimit&) = delete;
    ScopedLimit& operator=(const ScopedLimit&) = delete;

private:
    Level m_before;
};

inline bool Uses(Level level) { return static_cast<int>(Active()) >= static_cast<int>(level); }

}  // namespace orv::vectors

// A function compiled for SSE4.1 or AVX2 (or AVX-512 with byte permutes),
// picked at run time. On i686 Windows the stack is only 4-byte aligned: such a
// function realigns it on entry, so that the vectors the compiler keeps
// there are aligned whatever its caller left (GCC's default for mingw
// realigns where needed; the attribute keeps it so under any flags).
#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#define ORV_ALIGNED_ENTRY __attribute__((force_align_arg_pointer))
#else
#define ORV_ALIGNED_ENTRY
#endif
// Inlined whatever the compiler's own weighing: a path's small helpers
// (a lambda over lanes, a vector step) must become part of the path's loop,
// or the vectors pass through memory at every call (GCC at -O2 keeps some
// lambdas apart that clang inlines).
#if defined(__GNUC__) || defined(__clang__)
#define ORV_INLINE inline __attribute__((always_inline))
#define ORV_INLINE_LAMBDA __attribute__((always_inline))
#else
#define ORV_INLINE inline
#define ORV_INLINE_LAMBDA
#endif
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define ORV_HAS_AVX2_PATHS 1
#define ORV_AVX2 __attribute__((target("avx2")))
#define ORV_AVX2_ENTRY ORV_AVX2 ORV_ALIGNED_ENTRY
#define ORV_SSE41 __attribute__((target("sse4.1")))  // SSSE3 with it
#define ORV_SSE41_ENTRY ORV_SSE41 ORV_ALIGNED_ENTRY
// The path every x86 processor takes (SSE2, the i686 line and pixel cores'
// baseline): written in its vector operations, and checked to hold them, so
// kept a function of its own (nothing else stops GCC inlining it into its
// dispatch, where the check could not find it).
#define ORV_SSE2_ENTRY __attribute__((noinline)) ORV_ALIGNED_ENTRY
#else
#define ORV_HAS_AVX2_PATHS 0
#endif
// ORV_DLL_PATHS_ONLY: a 64-bit build that takes only the i686 DLLs' paths
// (the benchmarks' tree built as the DLLs are).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(ORV_DLL_PATHS_ONLY)
#define ORV_HAS_AVX512_PATHS 1
#define ORV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#else
#define ORV_HAS_AVX512_PATHS 0
#endif
