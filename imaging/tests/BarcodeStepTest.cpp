// The barcode step against a recording orvbar.dll: the blocks it hands over
// (type entries, option words, search area, maximum and types between the
// two passes), the records it makes in 1/1200 inch, and the pages it lets
// through without a result.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "LongData.h"
#include "OrvBarcode.h"
#include "RecordingDoubles.h"
#include "RegistryGuard.h"
#include "RetouchDoubles.h"
#include "StepMakers.h"
#include "orv/OrvBarcodeResult.h"
#include "Registry.h"

using namespace orv;
using recording::BarAnswer;
using recording::BarCall;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

// The recording doubles, found by the steps through their Shared Files
// registry values for the whole program.
class DoublesEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test. The guard is made before either value is written and is
    // deleted after the last test. A test that changes one of these values must put it back
    // itself, as nothing here writes them again between tests.
    void SetUp() override {
        guard = new orvtest::RegistryKeyGuard(kSharedFilesKey);
        orvtest::SetHklmString(kSharedFilesKey, "orvbar.dll", orvtest::ProgramFolder() + "orvbar.dll");
        orvtest::SetHklmString(kSharedFilesKey, "morrel20.dll", orvtest::ProgramFolder() + "morrel20.dll");
    }
    void TearDown() override { delete guard; }
    orvtest::RegistryKeyGuard* guard = nullptr;
};
::testing::Environment* const kDoubles = ::testing::AddGlobalTestEnvironment(new DoublesEnvironment);

// Loads the library by the same full path that the registry value names, so Windows hands back the
// module the step uses and a script set here reaches the step's calls. The module is not freed,
// which keeps the returned pointers valid. A missing export gives null, which SetUp asserts on.
template <typename Fn>
Fn Hook(const char* library, const char* name) {
    HMODULE module = LoadLibraryA((orvtest::ProgramFolder() + library).c_str());
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Builds one scripted answer of the library. The count follows from the entries, and result 0
// stands for success; a test passes a negative result to play a library error.
BarAnswer Found(std::vector<bar::FoundEntry> entries, int32_t result = 0) {
    BarAnswer answer{};
    answer.result = result;
    answer.count = static_cast<int32_t>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) answer.found[i] = entries[i];
    return answer;
}

// A test scripts the answers by call index, initialises a step, puts a detection image in the
// store and runs a page. It then reads what the library was given through recorded() and what the
// step made through result_at_key6().
class BarcodeStep : public ::testing::Test {
protected:
    // The image count and the recording library outlive a single test, so both are cleared here.
    // The default settings ask for one direction, at most 4 barcodes and type bit 4, which becomes
    // type 12.
    void SetUp() override {
        CountedImage::alive = 0;
        reset = Hook<recording::BarResetFn>("orvbar.dll", "BarDoubleReset");
        script = Hook<recording::BarScriptFn>("orvbar.dll", "BarDoubleScript");
        counts = Hook<recording::BarCountsFn>("orvbar.dll", "BarDoubleCounts");
        call = Hook<recording::BarCallFn>("orvbar.dll", "BarDoubleCall");
        ASSERT_TRUE(reset && script && counts && call) << "the recording orvbar.dll beside the program";
        reset();
        info.value(AV_BARCODE, 1).value(AV_BARCODE_ORIENTATION, 1).value(AV_BARCODE_COUNT, 4);
        info.value(AV_BARCODE_TYPE, 0x10);
    }
    // The store's references have to go before the count is read, or a result or image still held
    // there would look like a leak. A test must also have released what it fetched itself.
    void TearDown() override {
        store.clear();
        EXPECT_EQ(0, CountedImage::alive) << "every image released";
    }

    // A detection image at key 5; the store holds the only reference.
    CountedImage* put_detection_image() {
        auto* image = new CountedImage("detect", 1, 64, 32);
        store.set_information(INFO_BARCODE_IMAGE, image);
        // The store has taken its own reference, so the test gives up the one from new. The
        // returned pointer is borrowed and is good only until the step clears key 5 or the store
        // is cleared.
        image->Release();
        return image;
    }

    // Runs one page through an initialised step; the page must come out as it went in.
    int run_page(COrvBarcode& step, IOrvInformationStore* pageStore) {
        // The input is released once although two pointers name it: the step hands the page on
        // without adding a reference, and an extra one would show in TearDown. The same check
        // covers the refusals, since the tests also come here with a null store and with steps
        // that have no core.
        IOrvImage* in = new CountedImage("page", 8);
        IOrvImage* out = nullptr;
        const int result = step.execute(in, &out, pageStore);
        EXPECT_EQ(in, out) << "the page passes unchanged";
        in->Release();
        return result;
    }

    // Returns null when key 6 is empty or holds something that is not a barcode result. Otherwise
    // the caller owns the reference from QueryInterface and must release it; the one for the plain
    // entry is released here.
    IOrvBarcodeResult* result_at_key6() {
        IUnknown* entry = nullptr;
        if (store.get_information(INFO_BARCODE_RESULT, &entry) != 0) return nullptr;
        IOrvBarcodeResult* result = nullptr;
        entry->QueryInterface(IID_IOrvBarcodeResult, reinterpret_cast<void**>(&result));
        entry->Release();
        return result;
    }

    // Index 0 is the first detection since the last reset and 1 the second, so a test that loops
    // over cases resets the library before each.
    BarCall recorded(int index) {
        BarCall c{};
        call(index, &c);
        return c;
    }

    ScriptedAlmanac info;
    MemoryStore store;
    recording::BarResetFn reset = nullptr;
    recording::BarScriptFn script = nullptr;
    recording::BarCountsFn counts = nullptr;
    recording::BarCallFn call = nullptr;
};

// Orientation 3 is 1 and 2 together, so the library is called twice for one page. The first call
// finds 2 of at most 5, which leaves 3 for the second.
TEST_F(BarcodeStep, SecondPassSearchesForWhatIsLeftWithoutTheTwoDimensionalTypes) {
    // Types 12, 40, 31 and 38 (bits 4, 13, 14, 15); both directions; at most 5.
    info.value(AV_BARCODE_TYPE, 0x10 | 0x2000 | 0x4000 | 0x8000).value(AV_BARCODE_ORIENTATION, 3);
    info.value(AV_BARCODE_COUNT, 5);
    const BarAnswer first = Found({{12, "ONE", 1, 2, 3, 4}, {12, "TWO", 5, 6, 7, 8}});
    script(0, &first);
    const BarAnswer second = Found({{12, "THREE", 10, 20, 30, 40}});
    script(1, &second);
    COrvBarcode step;
    ASSERT_EQ(0, step.Init(&info));
    CountedImage* detection = put_detection_image();
    // The address is saved before the page runs because the step drops the image from key 5. It is
    // compared later but not read.
    const uint8_t* detectionPixels = detection->get_data();
    ASSERT_EQ(0, run_page(step, &store));

    int detections = 0, releases = 0, pending = 0;
    counts(&detections, &releases, &pending);
    ASSERT_EQ(2, detections);
    EXPECT_EQ(2, releases);
    EXPECT_EQ(0, pending) << "every library result released";

    const BarCall upright = recorded(0), turned = recorded(1);
    EXPECT_EQ(48, upright.params.size);
    EXPECT_EQ(0, upright.params.reserved8);
    EXPECT_EQ(1, upright.params.flags);
    EXPECT_EQ(5, upright.params.maximum);
    EXPECT_EQ(1, upright.params.direction);
    EXPECT_EQ(detectionPixels, upright.image.data);
    EXPECT_EQ(64, upright.image.width);
    EXPECT_EQ(32, upright.image.length);
    // 64 pixels at 1 bit each take 8 bytes a line.
    EXPECT_EQ(8, upright.image.sync);
    EXPECT_EQ(1, upright.image.bps);
    ASSERT_EQ(4, upright.typeCount);
    const int32_t upTypes[] = {12, 40, 31, 38};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(upTypes[i], upright.types[i].type) << i;

    EXPECT_EQ(3, turned.params.maximum) << "5 less the 2 found";
    EXPECT_EQ(2, turned.params.direction);
    // The dropped types stay in the list as zeros instead of being removed: the count is still 4,
    // and type 12 keeps its place as the one left to search for.
    ASSERT_EQ(4, turned.typeCount);
    const int32_t turnedTypes[] = {12, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(turnedTypes[i], turned.types[i].type) << i;

    EXPECT_EQ(nullptr, store.entries[INFO_BARCODE_IMAGE]) << "key 5 cleared";
    IOrvBarcodeResult* result = result_at_key6();
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(3, result->get_count());
    const char* texts[] = {"ONE", "TWO", "THREE"};
    // Each record carries the direction of the pass that found it, and the finds of the first pass
    // stand before those of the second.
    const int32_t orientations[] = {1, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(texts[i], result->get_text(i));
        EXPECT_EQ(orientations[i], result->get_orientation(i));
    }
    result->Release();

    // The next page starts again from the maximum and all four types.
    reset();
    put_detection_image();
    // The step runs again without a new Init, so the lowered maximum of 3 or the zeroed types
    // would show here if they outlived their page.
    ASSERT_EQ(0, run_page(step, &store));
    counts(&detections, &releases, &pending);
    ASSERT_EQ(2, detections);
    const BarCall nextUpright = recorded(0);
    EXPECT_EQ(5, nextUpright.params.maximum);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(upTypes[i], nextUpright.types[i].type) << i;
    EXPECT_EQ(0, step.UnInit());
}

// Positions come in 1/300 inch and are multiplied by 4. The first entry has left -4 and right 96:
// its x is raised to 0, but its width still counts from -4, (96 + 4) x 4 = 400. Its height is (40
// - 10) x 4 = 120. The second runs backwards on both axes, so its width and height are 0 while x
// and y stay 400 and 800.
TEST_F(BarcodeStep, RecordsAreIn1200thsOfAnInch) {
    info.value(AV_BARCODE_ORIENTATION, 2);
    const BarAnswer answer = Found({{12, "LABEL", -4, 10, 96, 40}, {3, "", 100, 200, 90, 150}});
    script(0, &answer);
    COrvBarcode step;
    ASSERT_EQ(0, step.Init(&info));
    put_detection_image();
    ASSERT_EQ(0, run_page(step, &store));

    IOrvBarcodeResult* result = result_at_key6();
    ASSERT_NE(nullptr, result);
    ASSERT_EQ(2, result->get_count());
    struct Expected {
        int32_t type, x, y, width, height, orientation;
        const char* text;
    } expected[] = {
        {12, 0, 40, 400, 120, 2, "LABEL"},               // left -4 counts as 0
        {3, 400, 800, 0, 0, 2, "unknown error of barcode"},  // right < left, bottom < top: 0
    };
    for (int i = 0; i < 2; ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(e.type, result->get_type(i));
        EXPECT_EQ(e.x, result->get_xpos(i));
        EXPECT_EQ(e.y, result->get_ypos(i));
        EXPECT_EQ(e.width, result->get_width(i));
        EXPECT_EQ(e.height, result->get_height(i));
        EXPECT_EQ(e.orientation, result->get_orientation(i));
        EXPECT_STREQ(e.text, result->get_text(i));
    }
    // With two records the valid indexes are 0 and 1. Anything outside answers 0, or null for the
    // text, so a caller does not have to check the index first.
    for (int32_t outside : {-1, 2, 1000}) {
        EXPECT_EQ(0, result->get_type(outside));
        EXPECT_EQ(nullptr, result->get_text(outside));
        EXPECT_EQ(0, result->get_xpos(outside));
        EXPECT_EQ(0, result->get_ypos(outside));
        EXPECT_EQ(0, result->get_width(outside));
        EXPECT_EQ(0, result->get_height(outside));
        EXPECT_EQ(0, result->get_orientation(outside));
    }
    EXPECT_EQ(1200, result->get_unit());

    IUnknown* unknown = nullptr;
    // Asking for IUnknown must give the same pointer as the result itself and adds a reference.
    // The store, this test and this pointer then hold three, which the two Release calls at the
    // end count down to 2 and 1.
    EXPECT_EQ(S_OK, result->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    EXPECT_EQ(static_cast<IUnknown*>(result), unknown);
    // Starts as a non-null value, so the check shows that a refused interface also clears the
    // caller's pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, result->QueryInterface(IID_IOrvImage, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, result->QueryInterface(IID_IOrvBarcodeResult, nullptr));
    EXPECT_EQ(2u, unknown->Release()) << "the store's and this test's remain";
    EXPECT_EQ(1u, result->Release()) << "the store's remains";
}

// Bits 0 to 9 take their option words from keys 28 to 37, bits 11 and 12 from keys 39 and 40. Bits
// 13 to 15 have no word here, and bit 10 adds an entry of zeros after all others. In a word the
// low 16 bits are the option bits and the part above is the level: 0x30005 gives bits 5 and level
// 3. Different bits may give the same type, such as 12 for bits 4 and 11.
TEST_F(BarcodeStep, TypeEntriesFromTheTypeBitsAndOptionWords) {
    struct Case {
        const char* name;
        int32_t typeBits;
        std::vector<std::pair<int32_t, int32_t>> words;  // key, option word
        std::vector<bar::TypeEntry> entries;
    } cases[] = {
        {"bit 10 alone: one entry of zeros", 0x400, {}, {{0, 0, 0}}},
        {"option bits and level 3", 0x1, {{28, 0x30005}}, {{1, 5, 3}}},
        {"a word past 0x8FFFF has no level", 0x1, {{28, 0x90000}}, {{1, 0, 0}}},
        {"0x10000 is level 1", 0x4, {{30, 0x10044}}, {{3, 0x44, 1}}},
        {"bit 10 goes to the end", 0x401 | 0x800, {{28, 2}, {39, 0x20003}}, {{1, 2, 0}, {12, 3, 2}, {0, 0, 0}}},
        {"every bit, in bit order",
         0xFFFF,
         {{28, 1}, {29, 2}, {30, 3}, {31, 4}, {32, 5}, {33, 6}, {34, 7}, {35, 8}, {36, 9}, {37, 10}, {39, 11},
          {40, 12}},
         {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {12, 5, 0}, {13, 6, 0}, {15, 7, 0}, {18, 8, 0}, {21, 9, 0},
          {22, 10, 0}, {12, 11, 0}, {3, 12, 0}, {40, 0, 0}, {31, 0, 0}, {38, 0, 0}, {0, 0, 0}}},
        {"bits above 15 count for nothing", 0x30000, {}, {}},
    };
    for (const Case& c : cases) {
        reset();
        ScriptedAlmanac settings;
        settings.value(AV_BARCODE_TYPE, c.typeBits).value(AV_BARCODE_ORIENTATION, 1).value(AV_BARCODE_COUNT, 1);
        for (auto [key, word] : c.words) settings.value(key, word);
        COrvBarcode step;
        ASSERT_EQ(0, step.Init(&settings)) << c.name;
        put_detection_image();
        ASSERT_EQ(0, run_page(step, &store)) << c.name;
        const BarCall seen = recorded(0);
        ASSERT_EQ(static_cast<int32_t>(c.entries.size()), seen.typeCount) << c.name;
        // Compared by position, because the order of the entries is part of what the library is
        // given.
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(c.entries[i].type, seen.types[i].type) << c.name << " entry " << i;
            EXPECT_EQ(c.entries[i].option_bits, seen.types[i].option_bits) << c.name << " entry " << i;
            EXPECT_EQ(c.entries[i].option_level, seen.types[i].option_level) << c.name << " entry " << i;
        }
        store.clear();
    }
}

// The rectangle is used only when the switch is on and the scan information gives one. It then
// adds 2 to the flags, making 3; otherwise the flags stay 1 and all four sides are 0.
TEST_F(BarcodeStep, SearchAreaInMillimetresBecomes300thsOfAnInch) {
    struct Case {
        int32_t on;
        bool areaGiven;
        int32_t flags, left, top, right, bottom;
    } cases[] = {
        // 10 mm x 3000 / 254 = 118.1, 20 -> 236.2, 100 -> 1181.1, 254 -> 3000.
        {1, true, 3, 118, 236, 1181, 3000},
        {0, true, 1, 0, 0, 0, 0},   // area switched off
        {1, false, 1, 0, 0, 0, 0},  // on, but the scan information gives none
    };
    for (const Case& c : cases) {
        reset();
        ScriptedAlmanac settings;
        settings.value(AV_BARCODE_TYPE, 0x10).value(AV_BARCODE_ORIENTATION, 1).value(AV_BARCODE_AREA_ON, c.on);
        if (c.areaGiven) {
            // The area travels as the raw bytes of four 32-bit integers in the order left, top,
            // right, bottom.
            const int32_t area[4] = {10, 20, 100, 254};
            settings.strings[AS_BARCODE_AREA].assign(reinterpret_cast<const uint8_t*>(area),
                                                     reinterpret_cast<const uint8_t*>(area) + sizeof(area));
        }
        COrvBarcode step;
        ASSERT_EQ(0, step.Init(&settings));
        put_detection_image();
        ASSERT_EQ(0, run_page(step, &store));
        const BarCall seen = recorded(0);
        EXPECT_EQ(c.flags, seen.params.flags) << "on " << c.on;
        EXPECT_EQ(c.left, seen.params.left);
        EXPECT_EQ(c.top, seen.params.top);
        EXPECT_EQ(c.right, seen.params.right);
        EXPECT_EQ(c.bottom, seen.params.bottom);
        store.clear();
    }
}

// One step and one store go through several pages in a row, so each part starts from what the part
// before left in keys 5 and 6.
TEST_F(BarcodeStep, PagesWithoutAResultAndTheRefusals) {
    COrvBarcode step;
    ASSERT_EQ(0, step.Init(&info));

    // No detection image: key 6 keeps what it held, the page goes on.
    store.set_long(INFO_BARCODE_RESULT, 77);
    // A borrowed pointer, used to tell whether key 6 still holds the very same object. It stays
    // valid as long as the step leaves that entry alone.
    IUnknown* before = store.entries[INFO_BARCODE_RESULT];
    EXPECT_EQ(0, run_page(step, &store));
    EXPECT_EQ(before, store.entries[INFO_BARCODE_RESULT]);

    // Key 5 holding no image: cleared, key 6 unchanged.
    store.set_long(INFO_BARCODE_IMAGE, 5);
    EXPECT_EQ(0, run_page(step, &store));
    EXPECT_EQ(nullptr, store.entries[INFO_BARCODE_IMAGE]);
    EXPECT_EQ(before, store.entries[INFO_BARCODE_RESULT]);

    // Nothing found: an empty result.
    put_detection_image();
    EXPECT_EQ(0, run_page(step, &store));
    IOrvBarcodeResult* empty = result_at_key6();
    ASSERT_NE(nullptr, empty);
    // A search that finds nothing still replaces the old entry at key 6, unlike a page that was
    // not searched at all.
    EXPECT_EQ(0, empty->get_count());
    empty->Release();

    // A library error in the first direction: the second still runs and its finds are kept.
    reset();
    // Works on a copy of the settings and a second step, so the first step keeps its single
    // direction for the checks further down.
    ScriptedAlmanac both = info;
    both.value(AV_BARCODE_ORIENTATION, 3);
    COrvBarcode twoWays;
    ASSERT_EQ(0, twoWays.Init(&both));
    const BarAnswer failing = Found({}, -4);
    script(0, &failing);
    const BarAnswer second = Found({{12, "X", 0, 0, 4, 4}});
    script(1, &second);
    put_detection_image();
    // The library's -4 does not reach the caller: the page still returns 0, and the single record
    // carries orientation 2 from the pass that worked.
    EXPECT_EQ(0, run_page(twoWays, &store));
    IOrvBarcodeResult* afterError = result_at_key6();
    ASSERT_NE(nullptr, afterError);
    ASSERT_EQ(1, afterError->get_count());
    EXPECT_EQ(2, afterError->get_orientation(0));
    afterError->Release();
    const BarCall turned = recorded(1);
    EXPECT_EQ(12, turned.types[0].type);

    // Null input or store.
    IOrvImage* none = nullptr;
    // Called directly, because run_page always makes an input image of its own.
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    EXPECT_EQ(-4433, step.execute(none, &out, &store));
    EXPECT_EQ(-4433, run_page(step, nullptr));

    // A step without a core (never initialised, or uninitialised).
    COrvBarcode bare;
    EXPECT_EQ(-4500, run_page(bare, &store));
    // UnInit takes the step back to the state of one that was never initialised, so the next page
    // gets -4500 and still passes through unchanged.
    EXPECT_EQ(0, step.UnInit());
    EXPECT_EQ(-4500, run_page(step, &store));
}

// The named file exists but lacks the barcode functions, so Init has to look them up and fail
// there with -4433 instead of leaving it to the first page.
TEST_F(BarcodeStep, LibraryThatCannotBeLoadedFailsInit) {
    // The registry names a library without the barcode entries.
    orvtest::SetHklmString(kSharedFilesKey, "orvbar.dll", orvtest::ProgramFolder() + "morrel20.dll");
    COrvBarcode step;
    const int result = step.Init(&info);
    // Put back before anything is checked, since a failed ASSERT leaves the test at once and later
    // tests would then load the wrong library.
    orvtest::SetHklmString(kSharedFilesKey, "orvbar.dll", orvtest::ProgramFolder() + "orvbar.dll");
    EXPECT_EQ(-4433, result);
    COrvIPModule* made = MakeStep(StepId::Barcode);
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("COrvBarcode", made->class_name());
    EXPECT_NE(nullptr, dynamic_cast<COrvBarcode*>(made)) << "the real step, no longer pending";
    // This step was never initialised or shared, so the test deletes it directly.
    delete made;
}

}  // namespace
