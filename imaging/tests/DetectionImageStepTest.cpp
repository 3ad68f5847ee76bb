// The detection images of CCreateImageForIP against a recording orvip.dll
// (doubles/IpRecorder.*) copied beside the test program for each test: the
// step list it builds, the image it stores for orientation and barcode, and
// the page it passes on.
#include "CleanupStepsFixture.h"

using namespace orv;
using namespace retouchtest;

namespace {

// ---- CCreateImageForIP ---------------------------------------------------------

std::vector<std::string> NamesOf(const CStepList& list) {
    std::vector<std::string> names;
    for (COrvIPModule* step : list.steps()) names.push_back(step->class_name());
    return names;
}

struct DetectionListCase {
    const char* what;
    int32_t scannerDpi;
    int32_t customGamma, autoSize, deskew;
    std::vector<std::string> steps;
};

TEST_F(CleanupSteps, DetectionListFollowsResolutionGammaAndDeskew) {
    const DetectionListCase cases[] = {
        {"600 dpi, deskew", 600, 0, 0, 1, {"CResolutionConvertIndirect", "CGamma", "CBinalize", "COrvDeskew"}},
        {"300 dpi, auto size", 300, 0, 1, 0, {"CGamma", "CBinalize", "CAutoSize"}},
        {"200 dpi, both, custom gamma", 200, 1, 1, 1, {"CCustomGamma", "CBinalize", "CAutoSizeAndDeskew"}},
        {"301 dpi, neither", 301, 0, 0, 0, {"CResolutionConvertIndirect", "CGamma", "CBinalize"}},
    };
    // The custom gamma step wants the window's tables.
    for (int32_t key : {AS_GAMMA_1384, AS_GAMMA_1385, AS_GAMMA_1386, AS_GAMMA_1387})
        info.strings[key] = std::vector<uint8_t>(256, 0x80);
    for (const DetectionListCase& c : cases) {
        info.sides[0].xres = info.sides[0].yres = c.scannerDpi;
        info.value(AV_CUSTOM_GAMMA, c.customGamma).value(AV_AUTO_SIZE, c.autoSize).value(AV_DESKEW, c.deskew);
        CCreateImageForIP step;
        ASSERT_EQ(0, step.Init(&info)) << c.what;
        EXPECT_EQ(c.steps, NamesOf(step.builder()->steps())) << c.what;
        step.UnInit();
    }
}

TEST_F(CleanupSteps, DetectionImageGoesToKey2ForOrientationOnlyAndThePagePasses) {
    info.sides[0].xres = info.sides[0].yres = 600;
    info.value(AV_ORIENTATION, kOrientationAuto).value(AV_DESKEW, 1);
    // The window is the page: 40 x 30 pixels at 600 dpi, in 1/1200 inch.
    for (auto& side : info.sides) {
        side.width = 80;
        side.length = 60;
    }
    m_standIn(0);  // the detection list's steps do their real work
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    EXPECT_TRUE(step.builder()->for_orientation());
    EXPECT_FALSE(step.builder()->for_barcode());
    IOrvImage* in = Lines(40, 30, 24, 0, 600);
    const std::vector<uint8_t> before = BytesOf(in);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(in, out);
    EXPECT_EQ(before, BytesOf(in)) << "the page is unchanged";
    ASSERT_NE(nullptr, store.entries[INFO_ORIENTATION_IMAGE]);
    EXPECT_EQ(0u, store.entries.count(INFO_BARCODE_IMAGE));
    IOrvImage* detection = nullptr;
    ASSERT_EQ(S_OK, store.entries[INFO_ORIENTATION_IMAGE]->QueryInterface(IID_IOrvImage,
                                                                          reinterpret_cast<void**>(&detection)));
    // Halved to 300 dpi, through gamma and the binariser to 1 bit, then
    // straightened by the list's last step.
    EXPECT_EQ(20, detection->get_width());
    EXPECT_EQ(15, detection->get_length());
    EXPECT_EQ(1, detection->get_bpp());
    EXPECT_EQ(300, detection->get_xres());
    EXPECT_EQ(300, detection->get_yres());
    EXPECT_EQ("COrvDeskew", NamesOf(step.builder()->steps()).back());
    EXPECT_EQ(1u, calls("BinalizeRectEx").size());
    EXPECT_EQ(1u, detection->Release()) << "the store holds the only reference";
    EXPECT_TRUE(calls("EraseBackPage").empty()) << "value 4 is 0";
    step.UnInit();
    in->Release();
}

TEST_F(CleanupSteps, DetectionImageAt200DpiStays200AndBarcodeFillsKey5) {
    info.sides[0].xres = info.sides[0].yres = 200;
    info.value(AV_BARCODE, 1);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(40, 30, 8, 0, 200);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(0u, store.entries.count(INFO_ORIENTATION_IMAGE));
    ASSERT_NE(nullptr, store.entries[INFO_BARCODE_IMAGE]);
    IOrvImage* detection = nullptr;
    ASSERT_EQ(S_OK,
              store.entries[INFO_BARCODE_IMAGE]->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&detection)));
    EXPECT_EQ(200, detection->get_xres());
    detection->Release();
    in->Release();
}

TEST_F(CleanupSteps, ColourPagesAreErasedIn100LineChunksWithTheStepsLevel) {
    info.value(AV_ORIENTATION, kOrientationAuto).value(AV_ERASE_BACK_PAGE, 0x30001);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* in = Lines(8, 1050, 24);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    const std::vector<iprecorder::RecordedCall> erase = calls("EraseBackPage");
    ASSERT_EQ(11u, erase.size());
    for (size_t i = 0; i < erase.size(); ++i) {
        EXPECT_EQ(i < 10 ? 100 : 50, erase[i].dest.length) << i;
        EXPECT_EQ(2, Field<int32_t>(erase[i], 4)) << "value 4 high word 3: level 2";
        EXPECT_EQ(static_cast<int32_t>(i * 100 & 0xFF), erase[i].firstByte) << "chunk " << i << " holds its own lines";
    }
    in->Release();
    // A gray page is never erased.
    in = Lines(8, 1050, 8);
    ASSERT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(11u, calls("EraseBackPage").size());
    in->Release();
}

TEST_F(CleanupSteps, ErasedGrayCopyTakesTheGreenOfEachErasedChunk) {
    CImg* page = Lines(5, 230, 24);
    CImg* gray = ErasedGrayCopy(*page, 4);
    ASSERT_NE(nullptr, gray);
    EXPECT_EQ(8, gray->get_bpp());
    EXPECT_EQ(230, gray->get_length());
    for (int32_t y = 0; y < 230; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const uint8_t green = page->get_data()[static_cast<size_t>(y) * page->get_sync() + x * 3 + 1];
            EXPECT_EQ(static_cast<uint32_t>(255 - green), gray->get_pixel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(3u, calls("EraseBackPage").size());
    EXPECT_EQ(4, Field<int32_t>(calls("EraseBackPage")[0], 4));
    gray->Release();
    page->Release();
}

TEST_F(CleanupSteps, DetectionImageNeedsAnImageAndAStore) {
    info.value(AV_ORIENTATION, kOrientationAuto);
    CCreateImageForIP step;
    ASSERT_EQ(0, step.Init(&info));
    IOrvImage* none = nullptr;
    IOrvImage* out = nullptr;
    EXPECT_EQ(isis::kOutOfMemory, step.execute(none, &out, &store));
    IOrvImage* in = Lines(8, 8);
    EXPECT_EQ(isis::kBadArgument, step.execute(in, &out, nullptr));
    EXPECT_EQ(in, out);
    in->Release();
}

}  // namespace
