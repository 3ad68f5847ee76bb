// Retouch.dll as installed: its exports, the refusals of its object, and a
// generated colour page that leaves it as a JPEG, with the installed
// Almanac.dll's information store travelling with the page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EnumImage.h"
#include "InfoLog.h"
#include "JpegCases.h"
#include "RetouchDoubles.h"
#include "SkewMeter.h"
#include "TextPage.h"
#include "TestPages.h"
#include "orv/OrvBarcodeResult.h"
#include "orv/OrvRetouch.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::FileText;
using retouchtest::LineWith;
using retouchtest::LogFilePath;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

constexpr char kProductFolder[] = "C:\\Program Files\\Norvi Electronics\\PLT470\\";

// The installed Retouch.dll and Almanac.dll, loaded once for the program.
struct Installed {
    Installed() {
        retouch = LoadLibraryA((std::string(kProductFolder) + "Retouch.dll").c_str());
        almanac = LoadLibraryA((std::string(kProductFolder) + "Almanac.dll").c_str());
        create = reinterpret_cast<CreateRetouchFn>(reinterpret_cast<void*>(GetProcAddress(retouch, "CreateRetouch")));
        outprocess = reinterpret_cast<OutprocessExecuteFn>(
            reinterpret_cast<void*>(GetProcAddress(retouch, "OutprocessExecute")));
        createStore = reinterpret_cast<CreateInformationStoreFn>(
            reinterpret_cast<void*>(GetProcAddress(almanac, "CreateInformationStore")));
    }
    static Installed& Instance() {
        static Installed installed;
        return installed;
    }
    HMODULE retouch = nullptr;
    HMODULE almanac = nullptr;
    CreateRetouchFn create = nullptr;
    OutprocessExecuteFn outprocess = nullptr;
    CreateInformationStoreFn createStore = nullptr;
};

class RetouchModule : public ::testing::Test {
protected:
    void SetUp() override {
        CountedImage::alive = 0;
        ASSERT_NE(nullptr, Installed::Instance().create) << "Retouch.dll installed with CreateRetouch";
    }
    void TearDown() override { EXPECT_EQ(0, CountedImage::alive) << "every image released"; }
    Installed& dll = Installed::Instance();
};

TEST_F(RetouchModule, FactoryAndRefusals) {
    EXPECT_EQ(E_INVALIDARG, dll.create(nullptr));

    OpenInfoLog(GetModuleHandleA(nullptr));
    const std::string logPath = LogFilePath();
    IOrvRetouch* retouch = reinterpret_cast<IOrvRetouch*>(1);
    ASSERT_EQ(S_OK, dll.create(&retouch));
    ASSERT_NE(nullptr, retouch);
    const std::string created = LineWith(FileText(logPath), "IMAGE CLASS is created.");
    EXPECT_NE(std::string::npos, created.find(" L2 ")) << "at the information level: " << created;
    CloseInfoLog();

    MemoryStore store;
    EXPECT_EQ(-4433, retouch->Init(nullptr));
    IOrvImage* in = new CountedImage("page", 24);
    EXPECT_EQ(-4433, retouch->execute(&in, nullptr, &store)) << "no pipeline yet";
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(0, CountedImage::alive) << "the refused page was released";

    ScriptedAlmanac info;  // a colour page in page mode
    ASSERT_EQ(0, retouch->Init(&info));
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    EXPECT_EQ(-4433, retouch->execute_last(&out, &store)) << "a page kind has no end of page";
    EXPECT_EQ(nullptr, out);
    in = new CountedImage("page", 24);
    EXPECT_EQ(-4433, retouch->execute(&in, nullptr, &store));
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(0, CountedImage::alive);
    retouch->UnInit();
    EXPECT_EQ(0u, retouch->Release());
}

TEST_F(RetouchModule, OutprocessExecuteRefusesAListWithoutAPage) {
    ASSERT_NE(nullptr, dll.outprocess);
    CEnumImage* pages = new CEnumImage;
    IOrvEnumImage* source = pages;
    IOrvEnumImage* result = reinterpret_cast<IOrvEnumImage*>(1);
    ScriptedAlmanac info;
    MemoryStore store;
    EXPECT_EQ(E_INVALIDARG, dll.outprocess(&source, &result, &info, &store));
    EXPECT_EQ(nullptr, source) << "the list was taken over and released";
    EXPECT_EQ(nullptr, result);
}

TEST_F(RetouchModule, ColourPageLeavesAsAJpegCorrectedAndToneMapped) {
    ASSERT_NE(nullptr, dll.createStore) << "Almanac.dll installed";
    IOrvInformationStore* store = nullptr;
    ASSERT_EQ(S_OK, dll.createStore(&store));

    ScriptedAlmanac info;  // 24 bits, 300 dpi, one window
    info.sides[0].width = info.sides[1].width = 1200;
    info.sides[0].length = info.sides[1].length = 800;
    info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 90);
    IOrvRetouch* retouch = nullptr;
    ASSERT_EQ(S_OK, dll.create(&retouch));
    ASSERT_EQ(0, retouch->Init(&info));

    // Four quarters, R,G,B bytes: red, green, blue and white.
    auto* page = new CountedImage("page", 24, 1200, 800);
    const uint8_t quarters[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int32_t y = 0; y < 800; ++y)
        for (int32_t x = 0; x < 1200; ++x) {
            const uint8_t* c = quarters[(y >= 400) * 2 + (x >= 600)];
            uint8_t* p = page->get_data() + y * page->get_sync() + x * 3;
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, retouch->execute(&in, &out, store));
    EXPECT_EQ(nullptr, in);
    EXPECT_EQ(0, CountedImage::alive) << "the page was released for its JPEG";
    ASSERT_NE(nullptr, out);

    IOrvImage2* jpeg = nullptr;
    ASSERT_EQ(S_OK, out->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&jpeg)));
    EXPECT_EQ(1, jpeg->is_compressed());
    const std::vector<uint8_t> stream(jpeg->get_data(), jpeg->get_data() + jpeg->get_data_size());
    jpeg->Release();
    const jpegtest::Decoded d = jpegtest::Decode(stream);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(1200, d.width);
    EXPECT_EQ(800, d.length);
    EXPECT_EQ(3, d.components);
    EXPECT_EQ(300, d.xDensity);
    // Each quarter through the default colour matrix, then the colour tone
    // curve (brightness 128, contrast index 4), worked out by hand: red becomes
    // (253, 0, 30) and then (255, 0, 143); green (3, 255, 0), then (48, 255, 0);
    // blue (0, 1, 255), then (0, 27, 255); white stays white.
    const uint8_t expected[4][3] = {{255, 0, 143}, {48, 255, 0}, {0, 27, 255}, {255, 255, 255}};
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2) * 600 + 300, y = (q / 2) * 400 + 200;
        const uint8_t* p = d.pixels.data() + (static_cast<size_t>(y) * d.width + x) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[q][c], p[c], 8) << "quarter " << q << " sample " << c;
    }
    out->Release();
    retouch->UnInit();
    retouch->Release();
    store->Release();
}

// The installed information store, keeping a reference to each detection
// image handed to it (keys 2 and 5), which the steps take out again.
class DetectionImageStore final : public IOrvInformationStore {
public:
    explicit DetectionImageStore(IOrvInformationStore* inner) : m_inner(inner) {}
    ~DetectionImageStore() {
        for (IOrvImage* image : images)
            if (image) image->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return m_inner->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE get_information(int32_t key, IUnknown** out) override {
        return m_inner->get_information(key, out);
    }
    int STDMETHODCALLTYPE set_information(int32_t key, IUnknown* object) override {
        const int slot = key == INFO_ORIENTATION_IMAGE ? 0 : key == INFO_BARCODE_IMAGE ? 1 : -1;
        if (slot >= 0 && object && !images[slot])
            object->QueryInterface(IID_IOrvImage, reinterpret_cast<void**>(&images[slot]));
        return m_inner->set_information(key, object);
    }
    int STDMETHODCALLTYPE Reserved5(LONG a, LONG b) override { return m_inner->Reserved5(a, b); }
    int STDMETHODCALLTYPE Reserved6(LONG a, LONG b) override { return m_inner->Reserved6(a, b); }
    int STDMETHODCALLTYPE Reserved7(LONG a, LONG b) override { return m_inner->Reserved7(a, b); }
    int STDMETHODCALLTYPE Reserved8(LONG a, LONG b) override { return m_inner->Reserved8(a, b); }

    IOrvImage* images[2] = {nullptr, nullptr};  // orientation, barcode

private:
    IOrvInformationStore* m_inner;
};

// A small colour page of text at 600 dpi in sensor levels, turned by 3 degrees, with
// orientation 4, barcodes and deskew on: the detection list makes 1-bit,
// 300 dpi, deskewed images for keys 2 and 5, which the orientation and
// barcode steps take (the keys are empty afterwards) and answer at keys 3
// and 6, which exist only when their image was there.
TEST_F(RetouchModule, ColourPageAt600DpiGivesTheDetectionImagesToOrientationAndBarcodes) {
    ASSERT_NE(nullptr, dll.createStore) << "Almanac.dll installed";
    IOrvInformationStore* installed = nullptr;
    ASSERT_EQ(S_OK, dll.createStore(&installed));
    DetectionImageStore store(installed);

    skew::samples::TextPageShape shape;
    shape.widthInches = shape.lengthInches = 1.0;
    shape.dpi = 600;
    skew::samples::GrayPage text = skew::samples::TextPage(shape, 3.0);
    ASSERT_EQ(600, text.width);
    // As a unit's sensor delivers it (linear in light, the paper's white near
    // 105), which the installed PFS.ini's slices binarise.
    for (uint8_t& level : text.pixels) level = static_cast<uint8_t>(std::lround(105.0 * std::pow(level / 255.0, 2.2)));
    ScriptedAlmanac info;  // 24 bits, one window of one by one inch (1200 units)
    for (auto& side : info.sides) {
        side.xres = side.yres = 600;
        side.width = side.length = 1200;
    }
    info.value(AV_ORIENTATION, 4).value(AV_BARCODE, 1).value(AV_DESKEW, 1);
    IOrvRetouch* retouch = nullptr;
    ASSERT_EQ(S_OK, dll.create(&retouch));
    ASSERT_EQ(0, retouch->Init(&info));

    // A page image that says 600 dpi (the counted images say 300).
    IOrvImage* page = retouchtest::NewImage(24, text.width, text.length, 600);
    ASSERT_NE(nullptr, page);
    const std::vector<uint8_t> colour = skew::samples::ToColour(text, page->get_sync());
    std::copy(colour.begin(), colour.end(), page->get_data());
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, retouch->execute(&in, &out, &store));
    ASSERT_NE(nullptr, out);

    for (int32_t key : {INFO_ORIENTATION_IMAGE, INFO_BARCODE_IMAGE}) {
        IUnknown* entry = reinterpret_cast<IUnknown*>(1);
        EXPECT_NE(0, store.get_information(key, &entry)) << "key " << key << " was taken by its step";
        if (entry && entry != reinterpret_cast<IUnknown*>(1)) entry->Release();
    }
    for (int32_t key : {INFO_ORIENTATION, INFO_BARCODE_RESULT}) {
        IUnknown* entry = nullptr;
        EXPECT_EQ(0, store.get_information(key, &entry)) << "key " << key << " answers a detection image";
        if (entry) entry->Release();
    }
    for (IOrvImage* image : store.images) {
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(1, image->get_bpp());
        EXPECT_EQ(300, image->get_xres());
        EXPECT_EQ(300, image->get_yres());
        EXPECT_NEAR(300, image->get_width(), 2);
        EXPECT_NEAR(300, image->get_length(), 2);
        const auto ink = skew::samples::InkOf(image->get_data(), image->get_width(), image->get_length(),
                                              image->get_sync(), 1, true);
        EXPECT_GT(ink.x.size(), 500u) << "the text is there, black";
        // Unstraightened it measures 3 degrees; the 1-bit straightening at
        // 300 dpi leaves under one.
        EXPECT_LT(std::fabs(skew::samples::MeasureSkew(ink, -5.0, 5.0, 0.05)), 1.0) << "deskewed";
    }
    out->Release();
    retouch->UnInit();
    retouch->Release();
    installed->Release();
}

// A gray page with two punch holes near its left edge, for a 1-bit window
// with text enhancement 2, hole removal, notch and dot erasing: it leaves
// 1 bit deep (1 = black) with the holes white and the print still black.
TEST_F(RetouchModule, GrayPageWithPunchHolesLeavesOneBitWithoutTheHoles) {
    IOrvInformationStore* store = nullptr;
    ASSERT_NE(nullptr, dll.createStore) << "Almanac.dll installed";
    ASSERT_EQ(S_OK, dll.createStore(&store));

    ScriptedAlmanac info;  // two by two inches at 300 dpi
    for (auto& side : info.sides) {
        side.width = side.length = 2400;
        side.spp = 1;
        side.bps = side.bpp = 8;
    }
    info.sides[1].bps = info.sides[1].bpp = 1;  // the window asks for 1 bit
    info.value(AV_TEXT_ENHANCED, 2).value(AV_DELETE_HOLE, 1).value(AV_NOTCH_ERASE, 1).value(AV_DOT_ERASE, 1);
    IOrvRetouch* retouch = nullptr;
    ASSERT_EQ(S_OK, dll.create(&retouch));
    ASSERT_EQ(0, retouch->Init(&info));

    // Light paper, a bar of print across the middle and two holes of 6.5 mm
    // (77 pixels) whose centres lie 8 mm from the left edge.
    constexpr int32_t kSide = 600, kRadius = 38, kHoleX = 95;
    const int32_t holesY[2] = {150, 450};
    auto* page = new CountedImage("page", 8, kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            bool dark = x >= 200 && x < 500 && y >= 290 && y < 310;
            for (int32_t hy : holesY)
                dark = dark || (x - kHoleX) * (x - kHoleX) + (y - hy) * (y - hy) <= kRadius * kRadius;
            page->get_data()[y * page->get_sync() + x] = dark ? 25 : 225;
        }
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, retouch->execute(&in, &out, store));
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(1, out->get_bpp());
    ASSERT_EQ(kSide, out->get_width());
    const auto black = [&](int32_t x, int32_t y) {
        return (out->get_data()[y * out->get_sync() + x / 8] >> (7 - x % 8) & 1) != 0;
    };
    for (int32_t hy : holesY) {
        int blackInHole = 0;
        for (int32_t y = hy - kRadius / 2; y < hy + kRadius / 2; ++y)
            for (int32_t x = kHoleX - kRadius / 2; x < kHoleX + kRadius / 2; ++x) blackInHole += black(x, y);
        EXPECT_EQ(0, blackInHole) << "hole at line " << hy;
    }
    EXPECT_TRUE(black(350, 300)) << "the print stays";
    out->Release();
    retouch->UnInit();
    retouch->Release();
    store->Release();
}

// An upside-down page of text with a Code 128 label, orientation 4 and
// barcodes on: it leaves upright, with 180 at key 3 and the label's text and
// rectangle (1/1200 inch, inside the label) at key 6.
TEST_F(RetouchModule, UpsideDownPageWithALabelLeavesUprightWithItsBarcode) {
    IOrvInformationStore* store = nullptr;
    ASSERT_NE(nullptr, dll.createStore) << "Almanac.dll installed";
    ASSERT_EQ(S_OK, dll.createStore(&store));

    orvbartest::Page upright(4.0, 5.0, 300);
    upright.AddTextLines(0.3, 0.3, 3.7, 3.9, 11, 7);
    upright.Clear(0.5, 4.0, 3.5, 4.8);
    const orvbartest::Box label = upright.PasteSymbol(orvbartest::Symbol("ORV-4711"), 2.0, 4.4, 0.0, 0.33, 10.0);
    const std::vector<uint8_t> uprightGray = upright.Gray();
    const std::vector<uint8_t> turnedGray = upright.Turned(2).Gray();

    ScriptedAlmanac info;  // gray, four by five inches at 300 dpi
    for (auto& side : info.sides) {
        side.width = 4800;
        side.length = 6000;
        side.spp = 1;
        side.bps = side.bpp = 8;
    }
    info.value(AV_ORIENTATION, 4).value(AV_BARCODE, 1).value(AV_BARCODE_TYPE, 0x10);
    info.value(AV_BARCODE_ORIENTATION, 3).value(AV_BARCODE_COUNT, 1);
    IOrvRetouch* retouch = nullptr;
    ASSERT_EQ(S_OK, dll.create(&retouch));
    ASSERT_EQ(0, retouch->Init(&info));

    auto* page = new CountedImage("page", 8, upright.Width(), upright.Length());
    for (int32_t y = 0; y < upright.Length(); ++y)
        std::memcpy(page->get_data() + y * page->get_sync(), turnedGray.data() + y * upright.Width(),
                    static_cast<size_t>(upright.Width()));
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, retouch->execute(&in, &out, store));
    ASSERT_NE(nullptr, out);

    IUnknown* entry = nullptr;
    ASSERT_EQ(0, store->get_information(INFO_ORIENTATION, &entry));
    IOrvLongData* angle = nullptr;
    ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&angle)));
    EXPECT_EQ(180, angle->get_long());
    angle->Release();
    entry->Release();

    ASSERT_EQ(upright.Width(), out->get_width());
    ASSERT_EQ(8, out->get_bpp());
    int wrong = 0;
    for (int32_t y = 0; y < upright.Length(); ++y)
        for (int32_t x = 0; x < upright.Width(); ++x)
            wrong += (out->get_data()[y * out->get_sync() + x] < 128) != (uprightGray[y * upright.Width() + x] < 128);
    EXPECT_LT(wrong, upright.Width() * upright.Length() / 100) << "the page leaves upright";

    entry = nullptr;
    ASSERT_EQ(0, store->get_information(INFO_BARCODE_RESULT, &entry));
    IOrvBarcodeResult* codes = nullptr;
    ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOrvBarcodeResult, reinterpret_cast<void**>(&codes)));
    ASSERT_EQ(1, codes->get_count());
    EXPECT_STREQ("ORV-4711", codes->get_text(0));
    EXPECT_EQ(1200, codes->get_unit());
    // The label on the page as scanned (upside down), in 1/1200 inch (4 units
    // a pixel), a pixel of slack.
    const double left = upright.Width() - label.right, top = upright.Length() - label.bottom;
    const double right = upright.Width() - label.left, bottom = upright.Length() - label.top;
    const int32_t x = codes->get_xpos(0), y = codes->get_ypos(0);
    EXPECT_GE(x, left * 4 - 4);
    EXPECT_GE(y, top * 4 - 4);
    EXPECT_LE(x + codes->get_width(0), right * 4 + 4);
    EXPECT_LE(y + codes->get_height(0), bottom * 4 + 4);
    EXPECT_GT(codes->get_width(0), 0);
    codes->Release();
    entry->Release();
    out->Release();
    retouch->UnInit();
    retouch->Release();
    store->Release();
}

}  // namespace
