#include "VectorLevel.h"

#include <atomic>

namespace orv::vectors {

namespace {

Level Detect() {
#if ORV_HAS_AVX2_PATHS
    __builtin_cpu_init();  // may run before the runtime's own constructors
#endif
#if ORV_HAS_AVX512_PATHS
    // The compiler's checks include the system's saving of the wide
    // registers (XGETBV), not only the processor's flags.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return Level::Avx512;
#endif
#if ORV_HAS_AVX2_PATHS
    if (__builtin_cpu_supports("avx2")) return Level::Avx2;
    if (__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3")) return Level::Sse41;
#endif
    return Level::Base;
}

std::atomic<int> g_ceiling{static_cast<int>(Level::Avx512)};

}  // namespace

Level Offered() {
    static const Level offered = Detect();
    return offered;
}

Level Active() {
    const int ceiling = g_ceiling.load(std::memory_order_relaxed);
    const int offered = static_cast<int>(Offered());
    return static_cast<Level>(ceiling < offered ? ceiling : offered);
}

Level Limit(Level ceiling) { return static_cast<Level>(g_ceiling.exchange(static_cast<int>(ceiling))); }

const char* Name(Level level) {
    switch (level) {
        case Level::Sse41: return "SSE4.1";
        case Level::Avx2: return "AVX2";
        case Level::Avx512: return "AVX-512";
        default: return "SSE2";
    }
}

}  // namespace orv::vectors
