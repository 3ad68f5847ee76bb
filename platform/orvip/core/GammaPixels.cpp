#include "GammaPixels.h"

#include <cstring>

// x86 builds for Linux (the native benchmarks and tests) also map gray and
// colour lines 64 samples at a time with byte permutes where the host has
// them (AVX-512 VBMI), picked at run time.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32) && (defined(__clang__) || defined(__GNUC__))
#define ORVIP_WIDE_TABLES 1
#include <immintrin.h>
#define ORVIP_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#else
#define ORVIP_WIDE_TABLES 0
#endif

namespace orv::ipcore {

namespace {

#if ORVIP_WIDE_TABLES
bool WideTables() {
    static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return wide;
}

// A 256-byte table in four registers: two permutes look up the low and the
// high half, the sample's top bit picks between them.
struct WideTable {
    __m512i quarter[4];
};

ORVIP_WIDE_TARGET inline WideTable LoadTable(const uint8_t* table) {
    WideTable t;
    for (int i = 0; i < 4; ++i) t.quarter[i] = _mm512_loadu_si512(table + 64 * i);
    return t;
}

ORVIP_WIDE_TARGET inline __m512i LookUp(__m512i samples, const WideTable& t) {
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], samples, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], samples, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(samples), low, high);
}

// Lines of `spp` samples a pixel (1 or 3), sample i of a line through the
// table of its channel i % spp; 64 samples a step, the line's end under a mask.
ORVIP_WIDE_TARGET void MapWide(const IPImageDesc& image, const uint8_t* const* tables, int32_t spp) {
    const WideTable first = LoadTable(tables[0]);
    const bool oneTable = spp == 1 || (std::memcmp(tables[0], tables[1], 256) == 0 &&
                                       std::memcmp(tables[0], tables[2], 256) == 0);
    const WideTable second = LoadTable(tables[spp == 3 ? 1 : 0]), third = LoadTable(tables[spp == 3 ? 2 : 0]);
    // Which of a step's 64 samples are green and which blue, for each of
    // the three channels the step may start on (64 = 1 modulo 3).
    __mmask64 green[3] = {0, 0, 0}, blue[3] = {0, 0, 0};
    for (int phase = 0; phase < 3; ++phase)
        for (int i = 0; i < 64; ++i) {
            const int channel = (phase + i) % 3;
            if (channel == 1) green[phase] |= __mmask64{1} << i;
            if (channel == 2) blue[phase] |= __mmask64{1} << i;
        }
    const size_t samples = static_cast<size_t>(image.width) * spp;
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        for (size_t i = 0; i < samples; i += 64) {
            const __mmask64 keep = samples - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (samples - i)) - 1;
            const __m512i v = _mm512_maskz_loadu_epi8(keep, line + i);
            __m512i mapped = LookUp(v, first);
            if (!oneTable) {
                const int phase = static_cast<int>(i % 3);
                mapped = _mm512_mask_blend_epi8(green[phase], mapped, LookUp(v, second));
                mapped = _mm512_mask_blend_epi8(blue[phase], mapped, LookUp(v, third));
            }
            _mm512_mask_storeu_epi8(line + i, keep, mapped);
        }
    }
}
#endif

}  // namespace

int32_t MapThroughTables(const IPImageDesc& image, const GammaParams& params) {
    if (image.bps != 8) return ip::kErrNotSupported;
    const uint8_t* tables[3] = {params.tables[0], params.tables[1], params.tables[2]};
    for (const uint8_t*& table : tables)
        if (table == nullptr) table = params.tables[0];
    const int32_t spp = image.spp;
#if ORVIP_WIDE_TABLES
    if ((spp == 1 || spp == 3) && WideTables()) {
        MapWide(image, tables, spp);
        return ip::kOk;
    }
#endif
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        if (spp == 3) {
            const uint8_t *red = tables[0], *green = tables[1], *blue = tables[2];
            for (int32_t x = 0; x < image.width; ++x) {
                uint8_t* px = line + 3 * x;
                px[0] = red[px[0]], px[1] = green[px[1]], px[2] = blue[px[2]];
            }
            continue;
        }
        if (spp == 1) {
            // Eight samples read and written as one word; each byte maps by itself,
            // so the byte order does not matter.
            const uint8_t* table = tables[0];
            int32_t x = 0;
            for (; x + 8 <= image.width; x += 8) {
                uint64_t word;
                std::memcpy(&word, line + x, 8);
                uint64_t mapped = 0;
                for (int k = 0; k < 8; ++k) mapped |= uint64_t{table[(word >> (8 * k)) & 0xFF]} << (8 * k);
                std::memcpy(line + x, &mapped, 8);
            }
            for (; x < image.width; ++x) line[x] = table[line[x]];
            continue;
        }
        // Each channel its own table, pixel after pixel.
        for (int32_t c = 0; c < spp; ++c) {
            const uint8_t* table = tables[c % 3];
            for (int32_t x = 0; x < image.width; ++x) line[x * spp + c] = table[line[x * spp + c]];
        }
    }
    return ip::kOk;
}

}  // namespace orv::ipcore
