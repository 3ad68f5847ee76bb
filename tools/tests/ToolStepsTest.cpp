// The image steps that start the tools, with the real siskin.exe, pipit.exe
// and orvjpeg.dll beside this program (the steps' own folder here): the
// banded JPEG step's page through siskin is the JPEG the page step makes in
// process, and the deskew fallback's page through pipit is what the installed
// quillet.dll makes of it in process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "JpegCompression2.h"
#include "JpegCompressionBlock.h"
#include "SlantTool.h"
#include "orv/QuilletApi.h"
#include "RetouchDoubles.h"
#include "orv/OrvImage.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

std::vector<uint8_t> StreamOf(IOrvImage* image) {
    IOrvImage2* jpeg = nullptr;
    std::vector<uint8_t> stream;
    if (image && image->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&jpeg)) == S_OK && jpeg) {
        stream.assign(jpeg->get_data(), jpeg->get_data() + jpeg->get_data_size());
        jpeg->Release();
    }
    return stream;
}

// A colour band whose lines carry their page line number in every byte.
CountedImage* Band(int32_t first, int32_t lines) {
    auto* band = new CountedImage("band", 24, 64, lines);
    for (int32_t y = 0; y < lines; ++y)
        for (int32_t i = 0; i < 64 * 3; ++i) band->get_data()[y * band->get_sync() + i] = uint8_t(first + y + i / 3);
    return band;
}

TEST(ToolSteps, BandedJpegThroughSiskinIsThePageStepsJpeg) {
    CountedImage::alive = 0;
    ScriptedAlmanac info;
    info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 85);
    MemoryStore store;

    CJpegCompressionBlock banded;
    ASSERT_EQ(0, banded.Init(&info));
    for (const auto& [first, lines] : {std::pair<int32_t, int32_t>{0, 100}, {100, 100}, {200, 37}}) {
        IOrvImage* in = Band(first, lines);
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, banded.execute(in, &out, &store));
    }
    IOrvImage* none = nullptr;
    IOrvImage* bandedOut = nullptr;
    ASSERT_EQ(0, banded.execute_end(none, &bandedOut, &store));
    const std::vector<uint8_t> fromSiskin = StreamOf(bandedOut);
    ASSERT_FALSE(fromSiskin.empty()) << "siskin made the page's JPEG";
    EXPECT_EQ(237, bandedOut->get_length());
    bandedOut->Release();

    // The same lines in the order the banded step wrote them (upside-down
    // pages go last band first), compressed in process.
    auto* page = new CountedImage("page", 24, 64, 237);
    int32_t at = 0;
    for (const auto& [first, lines] : {std::pair<int32_t, int32_t>{200, 37}, {100, 100}, {0, 100}}) {
        CountedImage* band = Band(first, lines);
        std::memcpy(page->get_data() + at * page->get_sync(), band->get_data(), size_t(lines) * band->get_sync());
        band->Release();
        at += lines;
    }
    CJpegCompression2 whole;
    ASSERT_EQ(0, whole.Init(&info));
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, whole.execute(in, &out, &store));
    const std::vector<uint8_t> inProcess = StreamOf(out);
    if (out) out->Release();
    if (in) in->Release();
    EXPECT_EQ(inProcess, fromSiskin) << "the same JPEG stream";
    EXPECT_EQ(0, CountedImage::alive);
}

// A gray page with a dark bar that climbs 1 line in 20 columns.
CountedImage* SlantedPage() {
    auto* page = new CountedImage("slanted", 8, 400, 300);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            const int32_t bar = 150 - x / 20;
            page->get_data()[y * page->get_sync() + x] = (y >= bar && y < bar + 12 && x > 20 && x < 380) ? 30 : 220;
        }
    return page;
}

TEST(ToolSteps, TheDeskewFallbackThroughPipitIsQuilletsPageInProcess) {
    CountedImage::alive = 0;
    HMODULE quillet = LoadLibraryA("C:\\Program Files\\Norvi Electronics\\Shared Files\\quillet.dll");
    ASSERT_NE(nullptr, quillet) << "the installed quillet.dll";
    auto modeset = reinterpret_cast<quillet::ModeSetFn>(reinterpret_cast<void*>(GetProcAddress(quillet, "rms_modeset")));
    auto slant = reinterpret_cast<quillet::RmSlantFn>(reinterpret_cast<void*>(GetProcAddress(quillet, "rm_slant")));
    ASSERT_TRUE(modeset && slant);
    CountedImage* source = SlantedPage();
    std::vector<uint8_t> straight(size_t(source->get_sync()) * source->get_length());
    modeset(quillet::kModeOther);
    ASSERT_EQ(0, slant(source->get_data(), straight.data(), source->get_sync(), source->get_width(),
                       source->get_length(), 8, 128))
        << "pipit's default slice without a PFS.ini beside it";
    source->Release();
    FreeLibrary(quillet);

    CountedImage* page = SlantedPage();
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, rm_slant_outprocess(page, &out));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, std::memcmp(straight.data(), out->get_data(), straight.size())) << "pipit's lines are quillet's";
    CountedImage* original = SlantedPage();
    EXPECT_NE(0, std::memcmp(original->get_data(), out->get_data(), straight.size())) << "the page was straightened";
    original->Release();
    out->Release();
    page->Release();
    EXPECT_EQ(0, CountedImage::alive);
}

}  // namespace
