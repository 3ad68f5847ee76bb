#include "GammaPixels.h"

#include <cstring>

#include "VectorLevel.h"

// x86 builds (the i686 DLL as the native ones) map a line through one table
// 32 samples at a time with byte shuffles where the processor has AVX2;
// 64-bit builds also map gray and colour lines 64 samples at a time with
// byte permutes where it has AVX-512 VBMI. Picked at run time.
#if ORV_HAS_AVX2_PATHS
#include <immintrin.h>
#endif
#if ORV_HAS_AVX512_PATHS
#define ORVIP_WIDE_TABLES 1
#define ORVIP_WIDE_TARGET ORV_AVX512
#else
#define ORVIP_WIDE_TABLES 0
#endif

namespace orv::ipcore {

namespace {

using orv::vectors::Level;
using orv::vectors::Uses;

bool SameTables(const uint8_t* const* tables, int32_t spp) {
    return spp == 1 || (std::memcmp(tables[0], tables[1], 256) == 0 && std::memcmp(tables[0], tables[2], 256) == 0);
}

#if ORV_HAS_AVX2_PATHS
// A 256-byte table as sixteen rows of 16 bytes, each in both halves of a
// register, kept as differences from the row before within its half of the
// table (rows 0-7, 8-15): the exclusive or of differences 0..h is row h.
struct ShuffleTable {
    alignas(32) uint8_t rows[16][32];
    explicit ShuffleTable(const uint8_t* table) {
        for (int h = 0; h < 16; ++h)
            for (int i = 0; i < 16; ++i) {
                const uint8_t before = h % 8 == 0 ? 0 : table[16 * (h - 1) + i];
                rows[h][i] = rows[h][i + 16] = static_cast<uint8_t>(table[16 * h + i] ^ before);
            }
    }
};

// Samples below 128 look up rows 0-7: the index falls by 16 a row (signed,
// saturating) and a shuffle gives 0 once it is negative, so the rows up to
// the sample's own add up to its entry; the others, flipped by 128, rows
// 8-15 the same way.
ORV_AVX2 inline __m256i LookUp32(__m256i samples, const ShuffleTable& t) {
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i low = samples, high = _mm256_xor_si256(samples, _mm256_set1_epi8(static_cast<char>(0x80)));
    __m256i mapped = _mm256_setzero_si256();
    for (int h = 0; h < 8; ++h) {
        const __m256i lowRow = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.rows[h]));
        const __m256i highRow = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.rows[h + 8]));
        mapped = _mm256_xor_si256(mapped, _mm256_shuffle_epi8(lowRow, low));
        mapped = _mm256_xor_si256(mapped, _mm256_shuffle_epi8(highRow, high));
        low = _mm256_subs_epi8(low, sixteen);
        high = _mm256_subs_epi8(high, sixteen);
    }
    return mapped;
}

// Every sample of the lines through the one table, 32 at a time; the line's
// last samples one at a time.
ORV_AVX2_ENTRY void MapShuffled(const IPImageDesc& image, const uint8_t* table, size_t samples) {
    const ShuffleTable rows(table);
    for (int32_t y = 0; y < image.length; ++y) {
        uint8_t* line = image.data + static_cast<intptr_t>(y) * image.sync;
        size_t i = 0;
        for (; i + 32 <= samples; i += 32) {
            __m256i* at = reinterpret_cast<__m256i*>(line + i);
            _mm256_storeu_si256(at, LookUp32(_mm256_loadu_si256(at), rows));
        }
        for (; i < samples; ++i) line[i] = table[line[i]];
    }
}
#endif

#if ORVIP_WIDE_TABLES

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
    const bool oneTable = SameTables(tables, spp);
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
    if ((spp == 1 || spp == 3) && Uses(Level::Avx512)) {
        MapWide(image, tables, spp);
        return ip::kOk;
    }
#endif
#if ORV_HAS_AVX2_PATHS
    if ((spp == 1 || spp == 3) && Uses(Level::Avx2) && SameTables(tables, spp) && image.width > 0) {
        MapShuffled(image, tables[0], static_cast<size_t>(image.width) * spp);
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
