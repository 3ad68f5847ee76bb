// The vector path detection: what Offered() answers is what the processor
// and its system offer, read here straight from CPUID and XGETBV, up to the
// build's widest. Were detection to fall back to SSE2 on a processor with
// AVX2, every AVX2 and SSE4.1 case of the pixel cores' tests would silently
// not be instantiated; this test fails instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "VectorLevel.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

using orv::vectors::Level;

#if defined(__i386__) || defined(__x86_64__)
struct Processor {
    uint32_t ecx1 = 0, ebx7 = 0, ecx7 = 0;  // CPUID leaf 1 ECX, leaf 7 subleaf 0 EBX and ECX
    uint64_t xcr0 = 0;                      // the register states the system saves (0 without XSAVE)
};

Processor Read() {
    Processor p;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) p.ecx1 = c;
    if (__get_cpuid_max(0, nullptr) >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        p.ebx7 = b;
        p.ecx7 = c;
    }
    if (p.ecx1 & (1u << 27)) {  // OSXSAVE: XGETBV may be used
        uint32_t low = 0, high = 0;
        asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        p.xcr0 = uint64_t(high) << 32 | low;
    }
    return p;
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

// The widest level from the processor's flags and the system's saved states.
Level Expected(const Processor& p) {
    const bool sse41 = Bit(p.ecx1, 19) && Bit(p.ecx1, 9);  // SSE4.1 and SSSE3
    const bool avxState = Bit(p.ecx1, 27) && (p.xcr0 & 0x6) == 0x6;  // XMM and YMM saved
    const bool avx2 = avxState && Bit(p.ecx1, 28) && Bit(p.ebx7, 5);
    // Opmask, upper ZMM halves and ZMM16-31 saved too; AVX-512 F, BW and VBMI.
    const bool avx512 = avx2 && (p.xcr0 & 0xE6) == 0xE6 && Bit(p.ebx7, 16) && Bit(p.ebx7, 30) && Bit(p.ecx7, 1);
#if defined(__x86_64__) && !defined(ORV_DLL_PATHS_ONLY)
    if (avx512) return Level::Avx512;
#else
    (void)avx512;  // no i686 build has AVX-512 paths
#endif
    if (avx2) return Level::Avx2;
    if (sse41) return Level::Sse41;
    return Level::Base;
}

TEST(VectorLevel, OffersWhatTheProcessorAndItsSystemOffer) {
    const Processor p = Read();
    std::printf("CPUID 1 ECX %08x, 7 EBX %08x ECX %08x, XCR0 %llx: offered %s\n", p.ecx1, p.ebx7, p.ecx7,
                static_cast<unsigned long long>(p.xcr0), orv::vectors::Name(orv::vectors::Offered()));
    EXPECT_STREQ(orv::vectors::Name(Expected(p)), orv::vectors::Name(orv::vectors::Offered()));
}

// Every x86 build, the i686 DLLs' included, has the AVX2 and SSE4.1 paths.
TEST(VectorLevel, EveryX86BuildHasTheAvx2AndSse41Paths) { EXPECT_EQ(1, ORV_HAS_AVX2_PATHS); }
#endif

TEST(VectorLevel, ACeilingLowersTheActiveLevelAndIsGivenBack) {
    const Level offered = orv::vectors::Offered();
    EXPECT_EQ(offered, orv::vectors::Active());
    for (int l = 0; l <= static_cast<int>(Level::Avx512); ++l) {
        const Level ceiling = static_cast<Level>(l);
        const orv::vectors::ScopedLimit hold(ceiling);
        // At most what is offered: a ceiling above it takes no effect.
        EXPECT_EQ(std::min(static_cast<int>(offered), l), static_cast<int>(orv::vectors::Active())) << l;
        EXPECT_EQ(orv::vectors::Uses(Level::Base), true);
        EXPECT_EQ(orv::vectors::Uses(Level::Avx2), l >= 2 && offered >= Level::Avx2) << l;
    }
    EXPECT_EQ(offered, orv::vectors::Active());
    EXPECT_EQ(offered, orv::vectors::Offered());  // a ceiling never changes what is offered
}

TEST(VectorLevel, NamesThePathsAsTheTablesDo) {
    const struct {
        Level level;
        const char* name;
    } names[] = {{Level::Base, "SSE2"}, {Level::Sse41, "SSE4.1"}, {Level::Avx2, "AVX2"}, {Level::Avx512, "AVX-512"}};
    for (const auto& n : names) EXPECT_STREQ(n.name, orv::vectors::Name(n.level));
}

}  // namespace
