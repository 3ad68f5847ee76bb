// The cases of save_JPEG, run against the portable core (natively and under
// Wine) and against orvjpeg.dll's export. Save is any callable with
// save_JPEG's arguments. Files are decoded with the same library, and the
// decoded pixels are compared with the fixture's by an independent PSNR.
#pragma once

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include "orv/OrvJpegApi.h"

namespace jpegtest {

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::ifstream(path, std::ios::binary).good(); }

inline void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What a decoder sees in a file.
struct Decoded {
    bool ok = false;
    int width = 0;
    int length = 0;
    int components = 0;
    bool jfif = false;
    bool progressive = false;
    bool arithmetic = false;
    int densityUnit = -1;
    int xDensity = 0;
    int yDensity = 0;
    int sampling[3][2] = {};        // horizontal, vertical factor per component
    uint16_t luminanceQuant[64] = {};  // natural order
    std::vector<uint8_t> pixels;    // RGB or gray, packed lines
};

struct DecodeTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] inline void DecodeFailed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<DecodeTrap*>(info->err)->jump, 1);
}

inline void Quiet(j_common_ptr) {}

// A corrupt stream gives ok = false instead of ending the test program.
inline void DecodeInto(const std::vector<uint8_t>& file, Decoded& out) {
    jpeg_decompress_struct info{};
    DecodeTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = DecodeFailed;
    trap.manager.output_message = Quiet;
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        out.ok = false;
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    out.width = static_cast<int>(info.image_width);
    out.length = static_cast<int>(info.image_height);
    out.components = info.num_components;
    out.jfif = info.saw_JFIF_marker;
    out.progressive = info.progressive_mode;
    out.arithmetic = info.arith_code;
    out.densityUnit = info.density_unit;
    out.xDensity = info.X_density;
    out.yDensity = info.Y_density;
    for (int c = 0; c < info.num_components && c < 3; ++c) {
        out.sampling[c][0] = info.comp_info[c].h_samp_factor;
        out.sampling[c][1] = info.comp_info[c].v_samp_factor;
    }
    if (info.quant_tbl_ptrs[0] != nullptr) {
        for (int i = 0; i < 64; ++i) out.luminanceQuant[i] = info.quant_tbl_ptrs[0]->quantval[i];
    }
    info.out_color_space = info.num_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    const size_t line = static_cast<size_t>(info.output_width) * info.output_components;
    out.pixels.resize(line * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + line * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.ok = true;
}

inline Decoded Decode(const std::vector<uint8_t>& file) {
    Decoded d;
    DecodeInto(file, d);
    return d;
}

// Baseline: a start-of-frame of kind 0 (FF C0) and no other.
inline bool HasBaselineFrame(const std::vector<uint8_t>& file) {
    bool baseline = false;
    for (size_t i = 0; i + 1 < file.size(); ++i) {
        if (file[i] != 0xFF) continue;
        const uint8_t m = file[i + 1];
        if (m == 0xC0) baseline = true;
        if (m >= 0xC1 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return false;
        if (m == 0xDA) break;  // start of scan: the frame came before
    }
    return baseline;
}

// A page fixture: R,G,B (or gray) lines of sync bytes; the bytes past each
// line hold noise that must not reach the picture.
struct Page {
    int width;
    int length;
    int samples;
    int sync;
    std::vector<uint8_t> lines;

    // The pixels as packed R,G,B (or gray) lines, for comparison.
    std::vector<uint8_t> Packed() const {
        std::vector<uint8_t> out;
        for (int y = 0; y < length; ++y) {
            const uint8_t* row = lines.data() + static_cast<size_t>(y) * sync;
            out.insert(out.end(), row, row + static_cast<size_t>(width) * samples);
        }
        return out;
    }
    // What the caller does before save_JPEG: bytes 0 and 2 of each pixel exchanged.
    void SwapRedAndBlue() {
        for (int y = 0; y < length; ++y) {
            uint8_t* p = lines.data() + static_cast<size_t>(y) * sync;
            for (int x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
        }
    }
};

// Smooth shading with a soft disc: like a photograph, kind to JPEG. The disc
// is separable, so a whole page costs a few operations a pixel (the tests run
// emulated too).
inline Page PhotoLike(int width, int length, int samples, int padding) {
    Page page{width, length, samples, width * samples + padding, {}};
    page.lines.resize(static_cast<size_t>(page.sync) * length);
    auto fraction = [](int i, int n) { return n > 1 ? double(i) / (n - 1) : 0.5; };
    std::vector<double> discX(width), discY(length);
    for (int x = 0; x < width; ++x) discX[x] = std::exp(-(fraction(x, width) - 0.3) * (fraction(x, width) - 0.3) * 12.0);
    for (int y = 0; y < length; ++y) discY[y] = std::exp(-(fraction(y, length) - 0.6) * (fraction(y, length) - 0.6) * 12.0);
    uint32_t noise = 12345;
    for (int y = 0; y < length; ++y) {
        uint8_t* row = page.lines.data() + static_cast<size_t>(y) * page.sync;
        const double fy = fraction(y, length);
        for (int x = 0; x < width; ++x) {
            const double fx = fraction(x, width);
            const double disc = discX[x] * discY[y];
            const int r = static_cast<int>(40 + 160 * fx + 50 * disc);
            const int g = static_cast<int>(60 + 120 * fy + 30 * disc);
            const int b = static_cast<int>(200 - 120 * fx * fy);
            if (samples == 3) {
                row[3 * x] = static_cast<uint8_t>(r);
                row[3 * x + 1] = static_cast<uint8_t>(g);
                row[3 * x + 2] = static_cast<uint8_t>(b);
            } else {
                row[x] = static_cast<uint8_t>((r + g + b) / 3);
            }
        }
        for (int i = width * samples; i < page.sync; ++i) {
            noise = noise * 1103515245u + 12345u;
            row[i] = static_cast<uint8_t>(noise >> 16);
        }
    }
    return page;
}

inline Page Filled(int width, int length, uint8_t r, uint8_t g, uint8_t b) {
    Page page{width, length, 3, width * 3, {}};
    page.lines.resize(static_cast<size_t>(page.sync) * length);
    for (size_t i = 0; i < page.lines.size(); i += 3) {
        page.lines[i] = r;
        page.lines[i + 1] = g;
        page.lines[i + 2] = b;
    }
    return page;
}

inline double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = int(a[i]) - int(b[i]);
        sum += static_cast<uint64_t>(d * d);
    }
    const double mse = double(sum) / double(a.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct EncodeCase {
    const char* name;
    int width;
    int length;
    int samples;
    int padding;  // bytes past each line
    int dpi;
    int quality;
    double minPsnr;  // dB; these pages measure 41 to 52 dB, a page with its
                     // channels or padding mixed in well under 30
};

// Sizes and forms the callers pass: the smallest page, an odd gray page that
// fills no whole block, padded lines, and a whole A4 page at 300 dpi.
inline const std::vector<EncodeCase>& EncodeCases() {
    static const std::vector<EncodeCase> cases = {
        {"1 x 1 colour", 1, 1, 3, 0, 300, 90, 45.0},
        {"17 x 9 gray", 17, 9, 1, 0, 200, 90, 38.0},
        {"33 x 20 colour, 7 bytes past each line", 33, 20, 3, 7, 150, 90, 38.0},
        {"30 x 11 gray, lines padded to 32", 30, 11, 1, 2, 600, 75, 44.0},
        {"A4 300 dpi colour", 2480, 3508, 3, 0, 300, 75, 45.0},
        {"no density to tell (dpi 0)", 16, 16, 1, 0, 0, 90, 40.0},
    };
    return cases;
}

// One case: the file's frame, header and density, and its pixels.
template <class Save>
void ExpectEncodes(Save save, const std::string& prefix, const EncodeCase& c) {
    SCOPED_TRACE(c.name);
    Page page = PhotoLike(c.width, c.length, c.samples, c.padding);
    const std::vector<uint8_t> expected = page.Packed();
    if (c.samples == 3) page.SwapRedAndBlue();
    const std::string path = prefix + "case.jpg";
    WriteAll(path, std::string(20000, 'x'));  // an older, longer file is replaced
    const int32_t colour = c.samples == 3 ? orv::jpeg::kColourBgr : orv::jpeg::kGray;
    ASSERT_EQ(orv::jpeg::kOk, save(path.c_str(), page.lines.data(), c.width, c.length, c.dpi, colour, page.sync,
                                   c.quality));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(0xFF, file[0]);
    EXPECT_EQ(0xD8, file[1]);
    EXPECT_EQ(0xFF, file[file.size() - 2]);
    EXPECT_EQ(0xD9, file[file.size() - 1]);
    EXPECT_TRUE(HasBaselineFrame(file));
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(c.width, d.width);
    EXPECT_EQ(c.length, d.length);
    EXPECT_EQ(c.samples, d.components);
    EXPECT_TRUE(d.jfif);
    EXPECT_FALSE(d.progressive);
    EXPECT_FALSE(d.arithmetic);
    if (c.dpi > 0) {
        EXPECT_EQ(1, d.densityUnit);  // dots per inch
        EXPECT_EQ(c.dpi, d.xDensity);
        EXPECT_EQ(c.dpi, d.yDensity);
    } else {
        EXPECT_EQ(0, d.densityUnit);
        EXPECT_EQ(d.xDensity, d.yDensity);
    }
    if (c.samples == 3) {
        // 4:2:0
        EXPECT_EQ(2, d.sampling[0][0]);
        EXPECT_EQ(2, d.sampling[0][1]);
        for (int comp = 1; comp < 3; ++comp) {
            EXPECT_EQ(1, d.sampling[comp][0]);
            EXPECT_EQ(1, d.sampling[comp][1]);
        }
    }
    EXPECT_GE(Psnr(expected, d.pixels), c.minPsnr);
}

template <class Save>
void ExpectEncodesEveryCase(Save save, const std::string& prefix) {
    for (const EncodeCase& c : EncodeCases()) ExpectEncodes(save, prefix, c);
}

// The caller hands R,G,B pages over with bytes 0 and 2 exchanged; a red page
// must come out red.
template <class Save>
void ExpectRedPageStaysRed(Save save, const std::string& prefix) {
    Page page = Filled(64, 48, 255, 0, 0);
    page.SwapRedAndBlue();
    const std::string path = prefix + "red.jpg";
    ASSERT_EQ(orv::jpeg::kOk,
              save(path.c_str(), page.lines.data(), 64, 48, 200, orv::jpeg::kColourBgr, page.sync, 90));
    const Decoded d = Decode(ReadAll(path));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(3, d.components);
    int notRed = 0;
    for (size_t i = 0; i < d.pixels.size(); i += 3) {
        if (d.pixels[i] < 240 || d.pixels[i + 1] > 15 || d.pixels[i + 2] > 15) ++notRed;
    }
    EXPECT_EQ(0, notRed);
}

// Qualities outside 1..100 are clamped: the luminance table of quality 1
// holds 255 everywhere (baseline's limit), that of 100 holds 1; quality 50 is
// the standard table itself (its first row: 16 11 10 16 24 40 51 61).
template <class Save>
void ExpectQualityClamped(Save save, const std::string& prefix) {
    struct Row {
        int quality;
        std::vector<uint16_t> firstRow;
    };
    const std::vector<Row> rows = {
        {-5, std::vector<uint16_t>(8, 255)}, {0, std::vector<uint16_t>(8, 255)}, {1, std::vector<uint16_t>(8, 255)},
        {50, {16, 11, 10, 16, 24, 40, 51, 61}}, {100, std::vector<uint16_t>(8, 1)},
        {101, std::vector<uint16_t>(8, 1)},     {1000, std::vector<uint16_t>(8, 1)},
    };
    Page page = PhotoLike(24, 16, 1, 0);
    const std::string path = prefix + "quality.jpg";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.quality);
        ASSERT_EQ(orv::jpeg::kOk,
                  save(path.c_str(), page.lines.data(), 24, 16, 300, orv::jpeg::kGray, page.sync, row.quality));
        const Decoded d = Decode(ReadAll(path));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(row.firstRow, std::vector<uint16_t>(d.luminanceQuant, d.luminanceQuant + 8));
    }
}

struct BadCase {
    const char* name;
    bool nullData;
    int width;
    int length;
    int colour;
    int sync;  // 0: width x samples
    int32_t expected;
};

// Bad arguments answer their code and leave the file empty; the process goes on.
template <class Save>
void ExpectBadArgumentsLeaveEmptyFile(Save save, const std::string& prefix) {
    using namespace orv::jpeg;
    const std::vector<BadCase> cases = {
        {"no pixels", true, 10, 10, kColourBgr, 0, kErrNullData},
        {"width 0", false, 0, 10, kColourBgr, 30, kErrWidth},
        {"width -1", false, -1, 10, kGray, 30, kErrWidth},
        {"width 65501", false, 65501, 1, kGray, 65501, kErrWidth},
        {"length 0", false, 10, 0, kGray, 0, kErrLength},
        {"length 65501", false, 10, 65501, kGray, 0, kErrLength},
        {"colour 0", false, 10, 10, 0, 30, kErrColour},
        {"colour 3", false, 10, 10, 3, 30, kErrColour},
        {"colour sync a byte short", false, 10, 10, kColourBgr, 29, kErrSync},
        {"gray sync a byte short", false, 10, 10, kGray, 9, kErrSync},
        {"1-bit lines as gray", false, 16, 10, kGray, 2, kErrSync},
    };
    std::vector<uint8_t> pixels(65501 * 3, 0x80);
    const std::string path = prefix + "bad.jpg";
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(path, "an older file");
        const int samples = c.colour == kColourBgr ? 3 : 1;
        const int sync = c.sync != 0 ? c.sync : c.width * samples;
        EXPECT_EQ(c.expected, save(path.c_str(), c.nullData ? nullptr : pixels.data(), c.width, c.length, 300,
                                   c.colour, sync, 75));
        EXPECT_TRUE(Exists(path));
        EXPECT_EQ(0u, ReadAll(path).size());
    }
    EXPECT_EQ(kErrNullPath, save(nullptr, pixels.data(), 10, 10, 300, kGray, 10, 75));
    const std::string nowhere = prefix + "no-such-folder/x.jpg";
    EXPECT_EQ(kErrFile, save(nowhere.c_str(), pixels.data(), 10, 10, 300, kGray, 10, 75));
    EXPECT_FALSE(Exists(nowhere));
}

}  // namespace jpegtest
