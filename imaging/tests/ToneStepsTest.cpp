// The gamma steps with the recording orvip.dll: which maker and section an
// output type chooses, the tables GammaFuncEx is handed (values known from
// the product's tables), the PFS.ini keys, the custom tables, and the two
// faults mended here (equal Z keys, a null custom table).
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "CustomGamma.h"
#include "Gamma.h"
#include "ImageFactory.h"
#include "RetouchDoubles.h"
#include "StepDoubles.h"

using namespace orv;
using namespace retouchtest;

namespace {

using Entries = std::initializer_list<std::pair<int, int>>;

// Each case pairs a fresh recording with the keys it needs, runs the step through Run and then
// samples the recorded table with Expect. The step is local to Run and gone when it returns, so
// the tests only compare the table pointers in gammaParams and read the values from gammaTable0.
class ToneSteps : public StepTest {
protected:
    // Init and execute of CGamma on a small page of the output's depth; the
    // table GammaFuncEx saw.
    void Run(ScriptedAlmanac& info, IpRecording* record, int32_t pageBpp = 8) {
        CGamma gamma;
        ASSERT_EQ(0, gamma.Init(&info));
        IOrvImage* page = new CountedImage("page", pageBpp, 6, 3);
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, gamma.execute(page, &out, nullptr));
        EXPECT_EQ(page, out) << "the table is applied in place";
        // The call count must be exactly 1, so a recording cannot be used for two runs. This is an
        // ASSERT because the checks below mean nothing if the library was not called.
        ASSERT_EQ(1, record->gammaCalls);
        EXPECT_EQ(page->get_data(), record->gammaSource.data);
        EXPECT_EQ(page->get_data(), record->gammaDest.data) << "both descriptors describe the page";
        EXPECT_EQ(16u, record->gammaParams.size);
        page->Release();
    }
    // Only the listed inputs are compared, not all 256, so a case names the points where its curve
    // is telling, such as 104 and 105, where the first colour table goes from 254 to 255.
    static void Expect(const IpRecording* record, Entries entries, const char* what) {
        for (auto [input, value] : entries) EXPECT_EQ(value, record->gammaTable0[input]) << what << " at " << input;
    }
};

TEST_F(ToneSteps, OutputTypeAndVersionChooseTheMakerAndItsTables) {
    struct Case {
        const char* name;
        int32_t bpp;
        bool dither;
        const char* version;
        int32_t contrast;
        bool colourTables;
        Entries entries;
    };
    const Case cases[] = {
        {"colour, first", 24, false, "0", 4, true, {{0, 0}, {1, 27}, {2, 39}, {100, 250}, {104, 254}, {105, 255}}},
        {"gray, first", 8, false, "0", 4, false, {{1, 27}, {100, 250}, {105, 255}}},
        {"binary, first", 1, false, "0", 7, false, {{1, 30}, {10, 77}, {100, 177}, {255, 245}}},
        {"binary, second", 1, false, "1", 7, false, {{1, 30}, {10, 77}, {100, 177}, {255, 245}}},
        {"dither, first (its own section)", 1, true, "0", 4, false, {{0, 96}, {1, 127}}},
        {"colour, second", 24, false, "1", 4, true, {{0, 0}, {25, 0}, {26, 0}, {100, 116}, {255, 253}}},
        {"gray, second, contrast 7", 8, false, "1", 7, false, {{0, 0}, {166, 0}, {175, 0}}},
        {"dither, second", 1, true, "2", 4, false, {{0, 0}, {100, 116}, {255, 253}}},
    };
    // The dither section alone moves its table: D_4 = 100 gives 100 - 4 + 0.5 at input 0.
    Pfs("PFS_Dither", "D_4", "100");
    // The depth and the dither flag choose the kind of table, and GammaVersion chooses between the
    // two makers: "0" is the first, while "1" and "2" both give the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpRecording* record = UseRecordingIp();
        Pfs("PFS", "GammaVersion", c.version);
        // The key is set only for the first version and emptied for the others, and an empty key
        // counts as its default. The first dither table therefore starts at 96 while the second
        // starts at 0.
        Pfs("PFS_Dither", "D_4", std::string(c.version) == "0" ? "100" : "");
        ScriptedAlmanac info;
        info.depth(ALMANAC_APP, c.bpp).value(AV_DITHER, c.dither ? 1 : 0);
        info.contrast = c.contrast;
        // A 1-bit output still gets an 8-bit page, because the table is looked up by byte value.
        Run(info, record, c.bpp == 1 ? 8 : c.bpp);
        Expect(record, c.entries, c.name);
        EXPECT_NE(nullptr, record->gammaParams.tables[0]);
        // A colour page gets the same table three times, once for each channel. The other outputs
        // fill only the first pointer and leave the remaining two null.
        if (c.colourTables) {
            EXPECT_EQ(record->gammaParams.tables[0], record->gammaParams.tables[1]);
            EXPECT_EQ(record->gammaParams.tables[0], record->gammaParams.tables[2]);
        } else {
            EXPECT_EQ(nullptr, record->gammaParams.tables[1]);
            EXPECT_EQ(nullptr, record->gammaParams.tables[2]);
        }
        // Called by hand to end the case before the next one sets up its own recording. gtest
        // calls TearDown once more after the test, so it has to stand being run twice.
        TearDown();
    }
}

// The 1-bit table as CGamma hands it to GammaFuncEx: with the keys' defaults
// the identity at contrast 4 in both versions, and at every contrast the
// second version's table is the first's (brightness plays no part).
TEST_F(ToneSteps, BinaryTableIsTheIdentityAtContrast4AndTheSameInBothVersions) {
    // Makes one table from start to end. The 256 bytes are copied out before TearDown, after which
    // the recording is not touched again.
    auto tableOf = [this](const char* version, int32_t contrast, int32_t brightness) {
        IpRecording* record = UseRecordingIp();
        Pfs("PFS", "GammaVersion", version);
        ScriptedAlmanac info;
        info.depth(ALMANAC_APP, 1);
        info.contrast = contrast;
        info.brightness = brightness;
        Run(info, record, 8);
        std::vector<uint8_t> table(record->gammaTable0, record->gammaTable0 + 256);
        TearDown();
        return table;
    };
    // The identity means that input i gives i, so at contrast 4 the page would leave the step
    // unchanged. ASSERT stops at the first wrong entry instead of reporting up to 256 of them.
    for (const char* version : {"0", "1"}) {
        const std::vector<uint8_t> table = tableOf(version, 4, 128);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(i, table[i]) << "version " << version << " at " << i;
    }
    // Contrast 4 is covered above. The other 8 contrasts with 3 brightness values give 24 pairs of
    // tables, compared in full. The values 0 and 255 check that both versions treat a contrast
    // outside 1 to 7 alike.
    for (int32_t contrast : {1, 2, 3, 5, 6, 7, 0, 255})
        for (int32_t brightness : {1, 128, 255})
            EXPECT_EQ(tableOf("0", contrast, brightness), tableOf("1", contrast, brightness))
                << "contrast " << contrast << ", brightness " << brightness;
}

TEST_F(ToneSteps, BrightnessContrastAndDoubleKeys) {
    struct Case {
        const char* name;
        int32_t brightness, contrast;
        const char* key;
        const char* value;
        Entries entries;
    };
    // The cases show what happens to settings and keys that are not plain values. Brightness 0
    // gives 27 at input 1 and 255 at input 105, the same entries as the default 128, and the empty
    // key gives them too. Letters are not taken as the default but as 0.0, which makes the sampled
    // entries 0.
    const Case cases[] = {
        {"brightness 0 is 128", 0, 4, nullptr, nullptr, {{1, 27}, {105, 255}}},
        {"brightness 300 is 255, contrast 0 is 4", 300, 0, nullptr, nullptr, {{0, 123}, {1, 154}}},
        {"letters give 0.0: no gain", 128, 4, "K1_4", "gain", {{0, 0}, {200, 0}, {255, 0}}},
        {"empty gives the default", 128, 4, "K1_4", "", {{1, 27}, {105, 255}}},
        {"K2 read as a double", 128, 4, "K2", "1", {{1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IpRecording* record = UseRecordingIp();
        // Cases without a key write nothing, so they run on the defaults of the colour section.
        if (c.key) Pfs("PFS_Color", c.key, c.value);
        ScriptedAlmanac info;
        info.depth(ALMANAC_APP, 24);
        info.brightness = c.brightness;
        info.contrast = c.contrast;
        Run(info, record, 24);
        Expect(record, c.entries, c.name);
        TearDown();
    }
}

// Zh = Zm (or Zm = Zl) made the brightness offset divide by zero, which ends
// the thread; that side now takes d = 0, so the offset is Zh (or Zl).
TEST_F(ToneSteps, EqualZKeysGiveTheirOwnOffset) {
    // Brightness above 128 uses the high side and below 128 the low side. With Z_high and Z_mid
    // both 10 at brightness 200 the offset is 10, and 10 + 0.5 is cut to 10. With -20 on the low
    // side the sum is -19.5, which is limited to 0.
    const struct {
        const char* high;
        const char* mid;
        const char* low;
        int32_t brightness;
        int first;  // T[0] = O + 0.5 with the other defaults at contrast 4
    } cases[] = {{"10", "10", "-131", 200, 10}, {"123", "-20", "-20", 50, 0}, {"123", "60", "60", 1, 60}};
    for (const auto& c : cases) {
        IpRecording* record = UseRecordingIp();
        Pfs("PFS_Gray", "Z_high", c.high);
        Pfs("PFS_Gray", "Z_mid", c.mid);
        Pfs("PFS_Gray", "Z_low", c.low);
        ScriptedAlmanac info;
        info.depth(ALMANAC_APP, 8);
        info.brightness = c.brightness;
        info.contrast = 4;
        Run(info, record);
        EXPECT_EQ(c.first, record->gammaTable0[0]) << c.high << " " << c.mid << " " << c.low;
        TearDown();
    }
}

TEST_F(ToneSteps, NoLibraryErrorsAndOtherDepths) {
    ScriptedAlmanac info;
    info.depth(ALMANAC_APP, 8);
    {
        // This object has to fail before UseRecordingIp is called, since the library is present
        // from then on.
        CGamma gamma;
        EXPECT_EQ(-4433, gamma.Init(&info)) << "no orvip.dll: -4433, unlike the other steps";
    }
    IpRecording* record = UseRecordingIp();
    record->gammaAnswer = -9;
    IOrvImage* page = new CountedImage("page", 8, 4, 2);
    IOrvImage* out = nullptr;
    {
        CGamma gamma;
        ASSERT_EQ(0, gamma.Init(&info));
        // The step returns 0 and passes the page on although the library answered -9, so a page is
        // not lost for want of its gamma.
        EXPECT_EQ(0, gamma.execute(page, &out, nullptr)) << "a failing GammaFuncEx is only logged";
        EXPECT_EQ(page, out);
        EXPECT_EQ(256u, gamma.maker()->m_table.size());
        EXPECT_EQ(0, gamma.UnInit());
        EXPECT_EQ(0u, gamma.maker()->m_table.size()) << "UnInit empties the table";
    }
    // No maker exists for 4 bits. Init still succeeds and the step lets pages through, so the
    // count of calls stays at the 1 from the run above.
    info.depth(ALMANAC_APP, 4);
    CGamma none;
    EXPECT_EQ(0, none.Init(&info));
    EXPECT_EQ(nullptr, none.maker());
    EXPECT_EQ(0, none.execute(page, &out, nullptr));
    EXPECT_EQ(page, out);
    EXPECT_EQ(1, record->gammaCalls) << "no maker: nothing applied";
    page->Release();
}

// An image with padding: width 3, sync 8.
CImg* Padded(int32_t bpp, int32_t width, int32_t length, int32_t sync) {
    // The pattern fills whole lines, padding included, so that a change to the padding can be
    // seen. The caller owns the image and has to release it.
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.sync = sync;
    info.xres = info.yres = 300;
    info.bpp = bpp;
    CImg* image = create_image(info);
    for (int32_t i = 0; i < sync * length; ++i) image->get_data()[i] = static_cast<uint8_t>(i * 7);
    return image;
}

std::vector<uint8_t> Bytes(IOrvImage* image) {
    // Takes sync bytes for each line and not just the pixels, and returns a copy, so it can be
    // kept while the step changes the image in place.
    return {image->get_data(), image->get_data() + image->get_sync() * image->get_length()};
}

TEST_F(ToneSteps, CustomTables) {
    std::vector<uint8_t> identity(256), inverse(256), plus(256), zero(256, 0);
    for (int i = 0; i < 256; ++i) {
        identity[i] = static_cast<uint8_t>(i);
        inverse[i] = static_cast<uint8_t>(255 - i);
        // The sum wraps at 256, so input 253 gives 0.
        plus[i] = static_cast<uint8_t>(i + 3);
    }
    ScriptedAlmanac info;
    info.depth(ALMANAC_APP, 8);
    // The samples per pixel of side 1 decide which tables are read: with 1 it is the single gray
    // table, with 3 the three colour tables.
    info.sides[1].spp = 1;
    // Gray: every byte, padding included.
    for (const auto& [table, name] : {std::pair{&identity, "identity"}, std::pair{&inverse, "inverse"}}) {
        info.strings[AS_GAMMA_1387] = *table;
        CCustomGamma custom;
        ASSERT_EQ(0, custom.Init(&info));
        EXPECT_EQ(kKindOther, custom.get_kind());
        IOrvImage* page = Padded(8, 3, 2, 8);
        std::vector<uint8_t> expected = Bytes(page);
        for (uint8_t& b : expected) b = (*table)[b];
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, custom.execute(page, &out, nullptr));
        EXPECT_EQ(page, out);
        EXPECT_EQ(expected, Bytes(page)) << name;
        page->Release();
    }
    // Colour: red, green and blue bytes through their own tables; padding stays.
    info.sides[1].spp = 3;
    info.strings[AS_GAMMA_1384] = inverse;
    info.strings[AS_GAMMA_1385] = plus;
    info.strings[AS_GAMMA_1386] = zero;
    CCustomGamma custom;
    ASSERT_EQ(0, custom.Init(&info));
    IOrvImage* page = Padded(24, 2, 2, 8);
    std::vector<uint8_t> expected = Bytes(page);
    for (int line = 0; line < 2; ++line)
        for (int x = 0; x < 2; ++x) {
            uint8_t* p = expected.data() + line * 8 + 3 * x;
            p[0] = static_cast<uint8_t>(255 - p[0]);
            p[1] = static_cast<uint8_t>(p[1] + 3);
            p[2] = 0;
        }
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, custom.execute(page, &out, nullptr));
    EXPECT_EQ(expected, Bytes(page));
    page->Release();
}

// A forwarding scan information answers get_string with null after a pipe
// error; copying 256 bytes from it crashed. Init now fails with -4433.
TEST_F(ToneSteps, NullCustomTableFailsInit) {
    // No string is scripted, so the request for the gray table is answered with null.
    ScriptedAlmanac info;
    info.sides[1].spp = 1;
    CCustomGamma gray;
    EXPECT_EQ(-4433, gray.Init(&info));
    // Two of the three tables are present, which shows that each one is checked and not just the
    // first.
    info.sides[1].spp = 3;
    info.strings[AS_GAMMA_1384] = std::vector<uint8_t>(256, 1);
    info.strings[AS_GAMMA_1385] = std::vector<uint8_t>(256, 2);
    CCustomGamma colour;
    EXPECT_EQ(-4433, colour.Init(&info)) << "the blue table is missing";
}

}  // namespace
