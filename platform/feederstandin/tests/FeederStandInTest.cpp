// The interim Hopper.dll as the ISIS core loads it: created through its
// export, its tag table seeded from HopperStandIn.ini beside it, a feeder that
// never holds a page.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RegistryGuard.h"
#include "orv/IsisCore.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;

namespace {

LONG Ptr(const void* p) { return static_cast<LONG>(reinterpret_cast<intptr_t>(p)); }
// The shift is done unsigned, so a high index such as 0xFFFF does not shift into a sign bit. Tag
// 1387 (0x056B) with index 3 gives 0x0003056B.
LONG TagArg(uint16_t tag, uint16_t index = 0) { return static_cast<LONG>(static_cast<uint32_t>(index) << 16 | tag); }

// Loads the library afresh for each test and reaches the object through its export. A test calls
// Settings first, if it needs a file, and then Create, because the file is read while the object
// is being made.
class FeederStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        m_settings = orvtest::ProgramFolder() + "HopperStandIn.ini";
        // A file left by an aborted run would change the defaults that tests without settings
        // expect.
        DeleteFileA(m_settings.c_str());
        // The full path makes sure that the library beside the test program is loaded and not
        // another one of that name.
        m_module = LoadLibraryA((orvtest::ProgramFolder() + "Hopper.dll").c_str());
        ASSERT_NE(nullptr, m_module);
        m_create = reinterpret_cast<CreateHopperFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "CreateHopper")));
        ASSERT_NE(nullptr, m_create);
        // A client may link by ordinal instead of by name, so both must lead to the same function.
        EXPECT_EQ(reinterpret_cast<void*>(m_create),
                  reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(1))))
            << "CreateHopper is ordinal 1";
    }
    void TearDown() override {
        // The object's code lives in the library, so the last release has to come before
        // FreeLibrary. The null tests matter because TearDown also runs when SetUp stopped at a
        // failed assertion.
        if (m_hopper) m_hopper->Release();
        if (m_module) FreeLibrary(m_module);
        DeleteFileA(m_settings.c_str());
    }
    void Settings(const char* text) {
        // Share mode 0 keeps others from opening the file while this handle is open, so it must be
        // closed before Create reads the settings.
        HANDLE file = CreateFileA(m_settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
        CloseHandle(file);
    }
    // A failed ASSERT leaves only this helper, not the test that called it. That is why the tests
    // check HasFatalFailure before they use m_hopper.
    void Create() {
        ASSERT_EQ(S_OK, m_create(&m_hopper));
        ASSERT_NE(nullptr, m_hopper);
        ASSERT_EQ(0, m_hopper->Init(nullptr));
    }
    int32_t Long(uint16_t tag, uint16_t index = 0) {
        // An unlikely starting value, so an answer that was never written does not pass for a real
        // one.
        int32_t v = -12345;
        EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_LONG, TagArg(tag, index), Ptr(&v))) << tag;
        return v;
    }

    std::string m_settings;
    HMODULE m_module = nullptr;
    CreateHopperFn m_create = nullptr;
    // Holds the one reference that CreateHopper hands out, released in TearDown.
    IOrvHopper* m_hopper = nullptr;
};

TEST_F(FeederStandIn, TheSettingsFileSeedsTheHostValues) {
    // Besides good lines this holds a bad value for 277, a tag the table lacks (6000) and a line
    // in another section. None of them may disturb the rest: 277 stays 3 and 258 stays 8.
    Settings("[HostTags]\r\n277=3\r\n258=8\r\n259=6\r\n4176=1\r\n4992=40\r\n282=600/2\r\n1280=Halftone 1\r\n"
             "1387[3]=99\r\n277=oops\r\n6000=1\r\n[Other]\r\n258=1\r\n");
    Create();
    ASSERT_FALSE(HasFatalFailure());
    // 282 was seeded as 600/2 and reads as the quotient 300. Seeding 1387[3] alone leaves its
    // index 0 at 0. 1691 and 1690 are not in the file, so they show defaults.
    struct Case {
        uint16_t tag, index;
        int32_t expected;
    } cases[] = {{277, 0, 3}, {258, 0, 8}, {259, 0, 6}, {4176, 0, 1}, {4992, 0, 40},
                 {282, 0, 300}, {1387, 3, 99}, {1387, 0, 0}, {1691, 0, 0}, {1690, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(c.expected, Long(c.tag, c.index)) << c.tag << "[" << c.index << "]";
    int32_t pair[2] = {0, 0};
    // The pair comes back as it was written, not reduced to 300/1.
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_RATIONAL, 282, Ptr(pair)));
    EXPECT_EQ(600, pair[0]);
    EXPECT_EQ(2, pair[1]);
    char text[64] = "";
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII, TagArg(1280, sizeof text), Ptr(text)));
    EXPECT_STREQ("Halftone 1", text);
    // A bound of 5 counts the terminator, so four characters of "Halftone 1" are copied.
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII, TagArg(1280, 5), Ptr(text)));
    EXPECT_STREQ("Half", text) << "the high word bounds the copy";
    // A tag's length is the count of its values, read value by value (the
    // barcode types, 1692, are such a list).
    for (const auto& [tag, values] : std::vector<std::pair<uint16_t, int32_t>>{{1387, 4}, {1691, 1}}) {
        int32_t count = -1;
        EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_LENGTH, tag, Ptr(&count))) << tag;
        EXPECT_EQ(values, count) << tag;
    }
}

TEST_F(FeederStandIn, TagsAreSetAndReadBackAndUnknownTagsRefused) {
    Create();  // no settings file: the host's defaults
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(1, Long(277));
    EXPECT_EQ(75, Long(4992));
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_LONG, 1690, 2));
    EXPECT_EQ(2, Long(1690));
    // The table copies the pair's numbers, which then read back as the long 200/1 = 200.
    const int32_t resolution[2] = {200, 1};
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_RATIONAL, 283, Ptr(resolution)));
    EXPECT_EQ(200, Long(283));
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1280, Ptr("Pattern")));
    char text[32] = "";
    // The high word is zero here, so the call carries no bound and the buffer must be large enough
    // for the whole text.
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII, 1280, Ptr(text)));
    EXPECT_STREQ("Pattern", text);

    int32_t v = 0;
    // An unknown tag is reported before a null pointer, as the rational row for 6000 shows. A
    // known tag asked for with the wrong kind of value, or with no place for the answer, is a bad
    // argument. The last row is a message that DrvSend has no case for.
    struct Case {
        WORD msg;
        LONG p1, p2;
        int expected;
    } refusals[] = {
        {PIX_TAG_GET_LONG, 1708, Ptr(&v), kNoSuchTag},
        {PIX_TAG_SET_LONG, 6000, 1, kNoSuchTag},
        {PIX_TAG_GET_RATIONAL, 6000, 0, kNoSuchTag},
        {PIX_TAG_GET_LONG, 277, 0, kBadArgument},
        {PIX_TAG_GET_LONG, 1280, Ptr(&v), kBadArgument},
        {PIX_TAG_SET_ASCII, 277, Ptr("1"), kBadArgument},
        {PIX_TAG_GET_LENGTH, 1692, 0, kBadArgument},
        {PIX_TAG_GET_LENGTH, 6000, Ptr(&v), kNoSuchTag},
        {PIX_CHOICE_GET_LONG, static_cast<LONG>(0xFFFE0781), Ptr(&v), kBadArgument},
        {PIX_DRV_SET_MORE, 0, static_cast<LONG>(0x80000000), kBadArgument},
    };
    for (const Case& c : refusals)
        EXPECT_EQ(c.expected, m_hopper->DrvSend(c.msg, c.p1, c.p2)) << std::hex << c.msg << " " << c.p1;
}

// The core keeps the feeder in step with the kit: value transactions of the
// whole table that nest, and a settings section shared with the kit's
// values (by name), written and read back.
TEST_F(FeederStandIn, ValueTransactionsNestAndASettingsSectionRoundTrips) {
    // Tag 1690 goes through 1, save, 2, save, 3, restore to 2, save, 4, flush keeping 4, restore
    // to 1. The flush has to drop the third copy; if it stayed on the stack, the last restore
    // would give 2 instead of 1.
    Create();
    ASSERT_FALSE(HasFatalFailure());
    auto set = [&](int32_t window) { EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_LONG, 1690, window)); };
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_RESTORE_VALUE, 0, 0)) << "none saved: nothing to do";
    EXPECT_EQ(1, Long(1690));
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SAVE_VALUE, 0, 0));
    set(2);
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SAVE_VALUE, 0, 0));
    set(3);
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_RESTORE_VALUE, 0, 0));
    EXPECT_EQ(2, Long(1690)) << "the newest save";
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SAVE_VALUE, 0, 0));
    set(4);
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_FLUSH_VALUE, 0, 0));
    EXPECT_EQ(4, Long(1690)) << "a flush keeps the values";
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_RESTORE_VALUE, 0, 0));
    EXPECT_EQ(1, Long(1690)) << "the first save";

    // A full path is needed, because the profile functions look for a bare file name in the
    // Windows folder.
    const std::string file = orvtest::ProgramFolder() + "standin-profile.ini";
    DeleteFileA(file.c_str());
    // Written before the save, this named value shows both that saving leaves foreign keys alone
    // and that reading back passes over them.
    WritePrivateProfileStringA("Mine", "XResolution_flatbed", "150", file.c_str());
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr("Letter")));
    set(5);
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SAVE_FILE, Ptr("Mine"), Ptr(file.c_str())));
    char text[32] = "";
    // The key of a saved value is the tag's decimal number, the same form that seeding reads.
    GetPrivateProfileStringA("Mine", "1690", "", text, sizeof text, file.c_str());
    EXPECT_STREQ("5", text);
    GetPrivateProfileStringA("Mine", "XResolution_flatbed", "", text, sizeof text, file.c_str());
    EXPECT_STREQ("150", text) << "the kit's value beside";
    set(1);
    // The window and the page are changed after the save, so the values checked next can only come
    // from the file.
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr("A4")));
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_RESTORE_FILE, Ptr("Mine"), Ptr(file.c_str())));
    EXPECT_EQ(5, Long(1690));
    // The page text brings the area with it: 8.5 in x 300 dpi = 2550, where A4 had 2480.
    EXPECT_EQ(2550, Long(256)) << "Letter at 300 dpi";
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII, 1294, Ptr(text)));
    EXPECT_STREQ("Letter", text);
    // A null section or a null file is refused before anything is written or read.
    EXPECT_EQ(kBadArgument, m_hopper->DrvSend(PIX_TAG_SAVE_FILE, 0, Ptr(file.c_str())));
    EXPECT_EQ(kBadArgument, m_hopper->DrvSend(PIX_TAG_RESTORE_FILE, Ptr("Mine"), 0));
    DeleteFileA(file.c_str());
}

// The host's page: A4 at 300 dpi by default; the area's limits run to the
// host's largest page (8.5 x 14 in) at the current resolution, so a deskew
// that pins the area to the maxima finds a real page.
TEST_F(FeederStandIn, TheAreaHasTheHostsPageAndLimits) {
    Create();
    ASSERT_FALSE(HasFatalFailure());
    // A4 is 210 x 297 mm: 210 / 25.4 x 300 = 2480.3 and 297 / 25.4 x 300 = 3507.9, each taken to
    // the nearest pixel.
    EXPECT_EQ(2480, Long(256));
    EXPECT_EQ(3508, Long(257));
    auto limit = [&](uint16_t selector, uint16_t tag, int* rc) {
        int32_t v = -1;
        *rc = m_hopper->DrvSend(PIX_CHOICE_GET_LONG, static_cast<LONG>(static_cast<uint32_t>(selector) << 16 | tag), Ptr(&v));
        return v;
    };
    const int32_t x200[2] = {200, 1}, y600[2] = {1200, 2};
    // X has to be set first, because setting it carries Y along; the other way round the 600 for Y
    // would be lost. Y is given as 1200/2 to show that the quotient counts.
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_RATIONAL, 282, Ptr(x200)));
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_RATIONAL, 283, Ptr(y600)));
    // The maxima are 8.5 x 200 = 1700 across and 14 x 600 = 8400 down, so each direction uses its
    // own resolution. Selector 0xFFFF asks for the minimum and 0xFFFD for the step.
    struct Case {
        uint16_t selector, tag;
        int32_t expected;
    } cases[] = {
        {0xFFFE, 256, 1700}, {0xFFFE, 286, 1700}, {0xFFFE, 257, 8400}, {0xFFFE, 287, 8400},
        {0xFFFF, 256, 0},    {0xFFFD, 257, 1},
    };
    for (const Case& c : cases) {
        int rc = -1;
        EXPECT_EQ(c.expected, limit(c.selector, c.tag, &rc)) << std::hex << c.selector << " " << std::dec << c.tag;
        EXPECT_EQ(0, rc);
    }
    int rc = 0;
    // A small high word means a position in a list of choices, and the width has a range instead.
    limit(3, 256, &rc);
    EXPECT_EQ(kBadArgument, rc) << "a range lists no choices";
    limit(0xFFFE, 6000, &rc);
    EXPECT_EQ(kNoSuchTag, rc);
    // 0xFFFE0100 is the maximum of tag 256, a valid question, so the null answer pointer alone
    // causes the refusal.
    EXPECT_EQ(kBadArgument, m_hopper->DrvSend(PIX_CHOICE_GET_LONG, static_cast<LONG>(0xFFFE0100), 0));
}

// The host's page sizes as the core measures them: the list and its texts,
// a page size that sets the area at the current resolution (Y following X),
// the defaults, and the resolution choices.
TEST_F(FeederStandIn, PageSizesSetTheAreaAndTheListsAnswer) {
    Create();
    ASSERT_FALSE(HasFatalFailure());
    int32_t count = 0;
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_CHOICE_GET_COUNT, 1294, Ptr(&count)));
    ASSERT_EQ(5, count);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = 0;
        ASSERT_EQ(0, m_hopper->DrvSend(PIX_CHOICE_GET_ASCII_LEN, TagArg(1294, static_cast<uint16_t>(i)), Ptr(&length)));
        // Sized to exactly the length answered and filled with 'x', so a length that left out the
        // terminator would show in the last character.
        std::vector<char> text(static_cast<size_t>(length), 'x');
        ASSERT_EQ(0, m_hopper->DrvSend(PIX_CHOICE_GET_ASCII, TagArg(1294, static_cast<uint16_t>(i)), Ptr(text.data())));
        EXPECT_EQ('\0', text.back()) << "the length counts the terminator";
        names.push_back(text.data());
    }
    // The order counts as well as the names, since callers address a page size by its position.
    EXPECT_EQ((std::vector<std::string>{"Letter", "Legal", "A4", "A5", "Scanner's Maximum"}), names);

    const int32_t x600[2] = {600, 1}, y300[2] = {300, 1};
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_RATIONAL, 282, Ptr(x600)));
    EXPECT_EQ(600, Long(283)) << "Y follows X";
    // At 600 dpi Letter is 8.5 x 600 = 5100 by 11 x 600 = 6600. A4 is expected at exactly twice
    // its 300 dpi size, 2 x 2480 = 4960; rounding 210 mm at 600 dpi afresh would give 4961.
    struct Case {
        const char* page;
        int32_t width, length;
    } cases[] = {{"Letter", 5100, 6600}, {"A4", 4960, 7016}, {"Scanner's Maximum", 5100, 8400}, {"A5", 3496, 4960}};
    for (const Case& c : cases) {
        // Moves the area off the corner first, so the zero checked below must come from setting
        // the page size.
        ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_LONG, 286, 40));
        ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr(c.page))) << c.page;
        EXPECT_EQ(c.width, Long(256)) << c.page;
        EXPECT_EQ(c.length, Long(257)) << c.page;
        EXPECT_EQ(0, Long(286)) << "from the corner";
    }
    // Setting Y leaves X at 600. Legal then measures 8.5 x 600 = 5100 by 14 x 300 = 4200.
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_RATIONAL, 283, Ptr(y300)));
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr("Legal")));
    EXPECT_EQ(5100, Long(256));
    EXPECT_EQ(4200, Long(257)) << "a Y resolution set after X stands";
    EXPECT_EQ(kBadArgument, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr("B4"))) << "a page the host lacks";
    EXPECT_EQ(kBadArgument, m_hopper->DrvSend(PIX_TAG_SET_ASCII, 1294, Ptr("a4"))) << "names as listed";
    char text[32] = "";
    // The two refused names must not have changed the page that was set before them.
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII, 1294, Ptr(text)));
    EXPECT_STREQ("Legal", text);

    // The defaults stay the host's whatever was set.
    int32_t length = 0;
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_LENGTH_DEF, 1294, Ptr(&length)));
    // Two characters and the terminator. The same number then goes into the high word as the
    // copy's bound, which is just enough for "A4".
    EXPECT_EQ(3, length);
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_ASCII_DEF, TagArg(1294, static_cast<uint16_t>(length)), Ptr(text)));
    EXPECT_STREQ("A4", text);
    int32_t pair[2] = {0, 0};
    // X stands at 600 and the width at 5100 by now, yet the defaults answer 300/1 and 2480.
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_RATIONAL_DEF, 282, Ptr(pair)));
    EXPECT_EQ(300, pair[0]);
    EXPECT_EQ(1, pair[1]);
    int32_t v = 0;
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_TAG_GET_LONG_DEF, 256, Ptr(&v)));
    EXPECT_EQ(2480, v);

    ASSERT_EQ(0, m_hopper->DrvSend(PIX_CHOICE_GET_COUNT, 282, Ptr(&count)));
    EXPECT_EQ(7, count);
    // Positions count from 0, so 5 is the sixth of the seven resolutions.
    ASSERT_EQ(0, m_hopper->DrvSend(PIX_CHOICE_GET_RATIONAL, TagArg(282, 5), Ptr(pair)));
    EXPECT_EQ(500, pair[0]);
    EXPECT_EQ(1, pair[1]);
    // Position 5 of five page sizes and position 7 of seven resolutions are each one past the end.
    // 277 is known but has no list, which is a bad argument, while 6000 is no tag at all.
    struct Refusal {
        WORD msg;
        LONG p1, p2;
        int expected;
    } refusals[] = {
        {PIX_CHOICE_GET_COUNT, 277, Ptr(&count), kBadArgument},  // no listed choices
        {PIX_CHOICE_GET_COUNT, 6000, Ptr(&count), kNoSuchTag},
        {PIX_CHOICE_GET_COUNT, 1294, 0, kBadArgument},
        {PIX_CHOICE_GET_ASCII, TagArg(1294, 5), Ptr(text), kBadArgument},
        {PIX_CHOICE_GET_ASCII_LEN, TagArg(1294, 0xFFFF), Ptr(&length), kBadArgument},
        {PIX_CHOICE_GET_RATIONAL, TagArg(282, 7), Ptr(pair), kBadArgument},
        {PIX_CHOICE_GET_RATIONAL, TagArg(282, 0), 0, kBadArgument},
        {PIX_TAG_GET_ASCII_DEF, 256, Ptr(text), kBadArgument},
        {PIX_TAG_GET_LENGTH_DEF, 6000, Ptr(&length), kNoSuchTag},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(r.expected, m_hopper->DrvSend(r.msg, r.p1, r.p2)) << std::hex << r.msg << " " << r.p1;
}

TEST_F(FeederStandIn, TheFeederNeverHoldsAPage) {
    Create();
    ASSERT_FALSE(HasFatalFailure());
    int32_t state = 0;
    EXPECT_EQ(0, m_hopper->DrvSend(PIX_DRV_STACK, 1, Ptr(&state)));
    EXPECT_EQ(kStackNoPage, state);

    IOrvScanCtrl* scan = nullptr;
    ASSERT_EQ(S_OK, m_hopper->QueryInterface(IID_IOrvScanCtrl, reinterpret_cast<void**>(&scan)));
    // Starts at 0 so that the 1 checked below, the value of kStackNoPage, must have been written
    // by the call.
    UINT32 loaded = 0;
    EXPECT_EQ(0, scan->ScanBatchStart(0));
    EXPECT_EQ(0, scan->ScanPageLoaded(0, &loaded));
    EXPECT_EQ(1u, loaded);
    EXPECT_EQ(kNoPage, scan->ScanPageStart(0));
    EXPECT_EQ(0, scan->ScanBatchFinish(0));
    // The query added a reference; without this release the object would outlive TearDown's
    // release and the library's unloading.
    scan->Release();

    IOrvDeviceChange* change = nullptr;
    ASSERT_EQ(S_OK, m_hopper->QueryInterface(IID_IOrvDeviceChange, reinterpret_cast<void**>(&change)));
    EXPECT_EQ(0, change->Remove());
    EXPECT_EQ(0, change->Arrival(nullptr));
    IOrvHopper* again = nullptr;
    // Asking one interface for another must lead back to the first pointer, not to a second
    // object.
    ASSERT_EQ(S_OK, change->QueryInterface(IID_IOrvHopper, reinterpret_cast<void**>(&again)));
    EXPECT_EQ(m_hopper, again) << "one object";
    again->Release();
    change->Release();
    // Starts non-null to show that a refused query clears the caller's pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, m_hopper->QueryInterface(IID_IOrvGlassbed, &other));
    EXPECT_EQ(nullptr, other);
    // UnInit does not end the object's life; TearDown still releases it.
    m_hopper->UnInit();
}

}  // namespace
