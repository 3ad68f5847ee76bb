// Band mode against page mode: for every rotation setting and both PFS.ini
// switches, a page handed over in bands comes out with the pixels the same
// page gets when it is processed whole. The unit reads a whole page turned
// by 180 degrees when "EnableUpsideDown" is on, its bands always top down;
// the gamma and edge entries of the recording orvip.dll do no pixel work.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ModuleFolder.h"
#include "OrvRetouch.h"
#include "RecorderLibrary.h"
#include "RetouchDoubles.h"

using namespace orv;
using namespace retouchtest;

namespace {

constexpr int32_t kWidth = 7;
constexpr int32_t kLength = 11;

// Pixels as rows of bytes (no line padding).
struct Pixels {
    int32_t width = 0;
    int32_t bytesPerPixel = 1;
    std::vector<std::vector<uint8_t>> rows;

    const uint8_t* at(int32_t x, int32_t y) const { return &rows[y][static_cast<size_t>(x) * bytesPerPixel]; }
    bool operator==(const Pixels& other) const {
        return width == other.width && bytesPerPixel == other.bytesPerPixel && rows == other.rows;
    }
};

// The page as the unit reads it top down: every pixel different.
Pixels ReadPage(int32_t bpp) {
    Pixels page{kWidth, bpp / 8, {}};
    for (int32_t y = 0; y < kLength; ++y) {
        std::vector<uint8_t> row;
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t c = 0; c < bpp / 8; ++c) row.push_back(static_cast<uint8_t>(y * kWidth + x + 80 * c));
        page.rows.push_back(row);
    }
    return page;
}

// Clockwise quarter turns, pixel by pixel.
Pixels Turned(const Pixels& p, int32_t quarters) {
    Pixels out = p;
    for (int32_t q = 0; q < quarters % 4; ++q) {
        const int32_t w = out.width, l = static_cast<int32_t>(out.rows.size());
        Pixels next{l, p.bytesPerPixel, std::vector<std::vector<uint8_t>>(w, std::vector<uint8_t>(l * p.bytesPerPixel))};
        for (int32_t y = 0; y < l; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < p.bytesPerPixel; ++c)
                    next.rows[x][static_cast<size_t>(l - 1 - y) * p.bytesPerPixel + c] = out.at(x, y)[c];
        out = next;
    }
    return out;
}

CImg* ImageOf(const Pixels& p, int32_t firstRow, int32_t rows) {
    CImg* image = NewImage(p.bytesPerPixel * 8, p.width, rows, 300);
    for (int32_t y = 0; y < rows; ++y)
        std::copy(p.rows[firstRow + y].begin(), p.rows[firstRow + y].end(),
                  image->get_data() + static_cast<size_t>(y) * image->get_sync());
    return image;
}

// Appends the image's rows (and releases it); false when the width differs.
bool Append(Pixels& to, IOrvImage* image) {
    const int32_t bytes = image->get_width() * (image->get_bpp() / 8);
    const bool fits = to.rows.empty() ? true : image->get_width() == to.width;
    to.width = image->get_width();
    to.bytesPerPixel = image->get_bpp() / 8;
    for (int32_t y = 0; y < image->get_length(); ++y) {
        const uint8_t* line = image->get_data() + static_cast<size_t>(y) * image->get_sync();
        to.rows.emplace_back(line, line + bytes);
    }
    image->Release();
    return fits;
}

class BandTurn : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_ip.loaded());
        m_ip.reset(true);
    }
    void TearDown() override { DeleteFileA(m_pfs.c_str()); }

    void switches(int upsideDown, int rotateBlock) const {
        WritePrivateProfileStringA("PFS", "EnableUpsideDown", std::to_string(upsideDown).c_str(), m_pfs.c_str());
        WritePrivateProfileStringA("PFS", "RotateBlockSupported", std::to_string(rotateBlock).c_str(), m_pfs.c_str());
        // The colour matrix as the identity (1024 on the diagonal), so that the
        // turned page can be told from its pixels as read.
        for (int i = 0; i < 9; ++i)
            WritePrivateProfileStringA("PFS", ("SRGB" + std::to_string(i / 3) + std::to_string(i % 3)).c_str(),
                                       i % 4 == 0 ? "1024" : "0", m_pfs.c_str());
    }

    // A second window, so that the page list has no orientation detection.
    static ScriptedAlmanac Window(int32_t bpp, int32_t orientation, int32_t band) {
        ScriptedAlmanac info;
        info.depth(ALMANAC_SCANNER, bpp).depth(ALMANAC_APP, bpp);
        for (ScriptedAlmanac::Side& side : info.sides) {
            side.width = kWidth;
            side.length = kLength;
        }
        info.value(AV_ORIENTATION, orientation).value(AV_CURRENT_WINDOW, 2).value(AV_WINDOWS_NOT_READ, band);
        return info;
    }

    static Pixels Whole(ScriptedAlmanac& info, const Pixels& page) {
        Pixels out;
        auto* retouch = new COrvRetouch;
        EXPECT_EQ(0, retouch->Init(&info));
        IOrvImage* in = ImageOf(page, 0, kLength);
        IOrvImage* result = nullptr;
        MemoryStore store;
        EXPECT_EQ(0, retouch->execute(&in, &result, &store));
        if (result) Append(out, result);
        retouch->UnInit();
        retouch->Release();
        return out;
    }

    static Pixels InBands(ScriptedAlmanac& info, const Pixels& page) {
        Pixels out;
        auto* retouch = new COrvRetouch;
        EXPECT_EQ(0, retouch->Init(&info));
        MemoryStore store;
        for (int32_t first = 0; first < kLength; first += 4) {
            IOrvImage* band = ImageOf(page, first, std::min(4, kLength - first));
            IOrvImage* result = nullptr;
            EXPECT_EQ(0, retouch->execute(&band, &result, &store));
            if (result) { EXPECT_TRUE(Append(out, result)) << "band widths differ"; }
        }
        for (int i = 0; i < 10; ++i) {
            IOrvImage* result = nullptr;
            EXPECT_EQ(0, retouch->execute_last(&result, &store));
            if (!result) break;
            EXPECT_TRUE(Append(out, result)) << "band widths differ";
        }
        retouch->UnInit();
        retouch->Release();
        return out;
    }

private:
    RecorderLibrary m_ip;
    std::string m_pfs = FileBesideModule(ThisModule(), "PFS.ini");
};

TEST_F(BandTurn, BandsComeOutAsTheWholePage) {
    // Quarter turns clockwise of each setting; automatic has no direction here.
    const int32_t quarters[5] = {0, 1, 2, 3, 0};
    for (int32_t bpp : {8, 24})
        for (int upsideDown : {1, 0})
            for (int rotateBlock : {0, 1})
                for (int32_t orientation = 0; orientation <= 4; ++orientation) {
                    SCOPED_TRACE(testing::Message() << "bpp " << bpp << ", EnableUpsideDown " << upsideDown
                                                    << ", RotateBlockSupported " << rotateBlock << ", v(17) "
                                                    << orientation);
                    switches(upsideDown, rotateBlock);
                    const Pixels read = ReadPage(bpp);
                    const Pixels wholePage = upsideDown ? Turned(read, 2) : read;

                    ScriptedAlmanac pageInfo = Window(bpp, orientation, 0);
                    const Pixels whole = Whole(pageInfo, wholePage);
                    EXPECT_TRUE(whole == Turned(wholePage, quarters[orientation])) << "page mode";

                    ScriptedAlmanac bandInfo = Window(bpp, orientation, 1);
                    const Pixels bands = InBands(bandInfo, read);
                    EXPECT_EQ(whole.rows.size(), bands.rows.size()) << "band mode: lines";
                    EXPECT_TRUE(bands == whole) << "band mode";
                }
}

}  // namespace
