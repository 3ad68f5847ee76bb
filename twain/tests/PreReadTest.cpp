// The image information pre-read of memory transfers with automatic size.
#include <algorithm>
#include <cstring>

#include "ProcessLog.h"
#include "WrapperHarness.h"

namespace dstest {
namespace {

constexpr TW_UINT32 kColumns = 40;
constexpr TW_UINT32 kRowBytes = 120;  // 40 RGB pixels
// A full strip of 100 rows fills the preferred buffer exactly: 100 * 120 = 12000 bytes.
constexpr TW_UINT32 kPreferred = 100 * kRowBytes;

// A test calls Page to load the wrapper and set up both capabilities and the strips. Script alone
// changes just the strips and the size and image answers, so it can also put a new page in place
// mid-test without a reload.
class PreRead : public WrapperHarness {
protected:
    PreRead() : WrapperHarness("TWTEST2") {}

    // Memory transfer with automatic size, and the page's strips.
    void Page(const std::vector<StripAnswer>& strips, TW_UINT32 preferred = kPreferred) {
        InstallAndLoad();
        AddCapAnswer(Source(), ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY));
        AddCapAnswer(Source(), ICAP_AUTOSIZE, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWAS_AUTO));
        Script(strips, preferred);
    }
    void Script(const std::vector<StripAnswer>& strips, TW_UINT32 preferred = kPreferred) {
        std::copy(strips.begin(), strips.end(), Source().strips);
        Source().stripCount = static_cast<int>(strips.size());
        // AnswerStrip moves this index on with each strip it hands out, so it has to go back to 0
        // for a page scripted after another has been read.
        Source().nextStrip = 0;
        // The minimum is one row (120 bytes), the maximum four preferred buffers (48000 bytes). A
        // test passes 0 as the preferred size to leave the pre-read without a buffer size.
        Source().setup = TW_SETUPMEMXFER{kRowBytes, 4 * kPreferred, preferred};
        // No scripted page adds up to 999 rows or columns, so a 999 in an answer shows that the
        // source's own information came through unchanged.
        Source().imageInfo.ImageWidth = 999;  // provisional
        Source().imageInfo.ImageLength = 999;
        Source().imageInfo.SamplesPerPixel = 3;
        Source().imageInfo.PixelType = TWPT_RGB;
    }
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info) {
        // The fill makes a field that no one writes come out as 0xEE bytes instead of a plausible
        // zero.
        std::memset(info, 0xEE, sizeof *info);
        return Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info);
    }
    // One strip into a pointer buffer; the bytes it received.
    TW_UINT16 Strip(TW_IMAGEMEMXFER* xfer, std::vector<uint8_t>* buffer, TW_UINT32 length = kPreferred) {
        // The 64 bytes beyond the preferred size keep the byte after a full 12000-byte strip
        // inside the buffer, where a test can check that it is still 0xAA.
        buffer->assign(kPreferred + 64, 0xAA);
        std::memset(xfer, 0, sizeof *xfer);
        xfer->Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, length, TwAddr(buffer->data())};
        return Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    }
    // Counts by data type alone, whatever the message. With `from` set to an earlier callCount,
    // just the calls made after that moment are counted.
    int Count(TW_UINT16 dat, int from = 0) {
        const auto calls = CallsSince(from);
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [dat](const CallRecord& r) {
            return r.dat == dat;
        }));
    }
};

// The rows add up to 100 + 100 + 37 = 237, the length the tests expect. The last 0 of an entry
// lets the source report the bytes of its rows, such as 37 * 120 = 4440 for the third. Each strip
// has its own fill, so a test can tell which one it was given.
const std::vector<StripAnswer> kThreeStrips = {
    {100, kColumns, kRowBytes, TWRC_SUCCESS, 0x11, 0},
    {100, kColumns, kRowBytes, TWRC_SUCCESS, 0x22, 0},
    {37, kColumns, kRowBytes, TWRC_XFERDONE, 0x33, 0},
};

// Asking for the image information makes the wrapper fetch all three strips from the source. The
// application's later strip requests are then answered from the kept data, in the same order and
// with the same return codes.
TEST_F(PreRead, ThePageIsReadAtTheImageInformationAndServedStripByStrip) {
    Page(kThreeStrips);
    TW_IMAGEINFO info;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    EXPECT_EQ(237, info.ImageLength);
    EXPECT_EQ(static_cast<TW_INT32>(kColumns), info.ImageWidth);
    EXPECT_EQ(3, info.SamplesPerPixel) << "the rest is the source's";
    EXPECT_EQ(3, Count(DAT_IMAGEMEMXFER)) << "every strip was read ahead";
    for (const CallRecord& r : CallsSince(0)) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&m_app), r.origin) << "own calls carry the application's origin";
    }

    // The pre-read has already asked the source for these sizes, and the application can still ask
    // for them afterwards and gets the same 12000.
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(kPreferred, setup.Preferred);

    // Taken after the pre-read, so that the final count covers just the strip requests of the
    // application.
    const int before = Source().callCount;
    const struct {
        TW_UINT32 rows;
        uint8_t fill;
        TW_UINT16 rc;
    } expected[] = {{100, 0x11, TWRC_SUCCESS}, {100, 0x22, TWRC_SUCCESS}, {37, 0x33, TWRC_XFERDONE}};
    for (const auto& e : expected) {
        TW_IMAGEMEMXFER xfer;
        std::vector<uint8_t> buffer;
        EXPECT_EQ(e.rc, Strip(&xfer, &buffer));
        EXPECT_EQ(e.rows, xfer.Rows);
        EXPECT_EQ(kColumns, xfer.Columns);
        EXPECT_EQ(kRowBytes, xfer.BytesPerRow);
        EXPECT_EQ(e.rows * kRowBytes, xfer.BytesWritten);
        EXPECT_EQ(TwAddr(buffer.data()), xfer.Memory.TheMem) << "the application's memory stays its own";
        const size_t bytes = e.rows * kRowBytes;
        // The count runs over the whole buffer and the next two checks fix where the block ends.
        // For the 37-row strip that is 4440 bytes of 0x33, the last at index 4439, with 0xAA still
        // at index 4440.
        EXPECT_EQ(bytes, static_cast<size_t>(std::count(buffer.begin(), buffer.end(), e.fill)));
        EXPECT_EQ(e.fill, buffer[bytes - 1]);
        EXPECT_EQ(0xAA, buffer[bytes]);
    }
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> buffer;
    // The fourth request fails without asking the source, though TWRC_XFERDONE has already been
    // given with the third strip.
    EXPECT_EQ(TWRC_FAILURE, Strip(&xfer, &buffer)) << "no strip is left";
    EXPECT_EQ(0, Count(DAT_IMAGEMEMXFER, before)) << "strips come from what was kept";
}

TEST_F(PreRead, TheConditionIsMemoryTransferWithAutomaticSize) {
    // The 8-bit and 16-bit integer types are accepted for the transfer mechanism, while UINT32,
    // BOOL and the unknown type 15 are not, even with the right value. The two enumerations differ
    // just in their items, and the result follows the first one: {TWSX_MEMORY, 0} is read ahead,
    // {TWSX_NATIVE, TWSX_MEMORY} is not.
    const struct {
        const char* name;
        TW_UINT16 mechType;
        std::vector<uint8_t> mech;
        std::vector<uint8_t> autosize;
        bool preRead;
    } cases[] = {
        {"memory, auto", TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY), OneValue(TWTY_UINT16, 1), true},
        {"memory, current size", TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY), OneValue(TWTY_UINT16, 2), true},
        {"memory as INT8", TWON_ONEVALUE, OneValue(TWTY_INT8, TWSX_MEMORY), OneValue(TWTY_UINT8, 1), true},
        {"memory as INT16", TWON_ONEVALUE, OneValue(TWTY_INT16, TWSX_MEMORY), OneValue(TWTY_INT16, 1), true},
        {"memory as UINT32", TWON_ONEVALUE, OneValue(TWTY_UINT32, TWSX_MEMORY), OneValue(TWTY_UINT16, 1), false},
        {"memory as BOOL", TWON_ONEVALUE, OneValue(TWTY_BOOL, TWSX_MEMORY), OneValue(TWTY_UINT16, 1), false},
        {"native", TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_NATIVE), OneValue(TWTY_UINT16, 1), false},
        {"file", TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_FILE), OneValue(TWTY_UINT16, 1), false},
        {"size off", TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_MEMORY), OneValue(TWTY_UINT16, 0), false},
        {"range: its current value", TWON_RANGE, Range(TWTY_UINT16, 0, 2, TWSX_MEMORY), OneValue(TWTY_UINT16, 1),
         true},
        {"range at native", TWON_RANGE, Range(TWTY_UINT16, 0, 2, TWSX_NATIVE), OneValue(TWTY_UINT16, 1), false},
        {"enumeration: its first item", TWON_ENUMERATION, Enum16(TWTY_UINT16, 1, 0, {TWSX_MEMORY, 0}),
         OneValue(TWTY_UINT16, 1), true},
        {"enumeration: the current item is not the first", TWON_ENUMERATION,
         Enum16(TWTY_UINT16, 1, 0, {TWSX_NATIVE, TWSX_MEMORY}), OneValue(TWTY_UINT16, 1), false},
        {"array", TWON_ARRAY, Array16(TWTY_UINT16, 1, {TWSX_MEMORY}), OneValue(TWTY_UINT16, 1), true},
        {"enumeration of an unknown item type", TWON_ENUMERATION, Enum16(15, 0, 0, {TWSX_MEMORY}),
         OneValue(TWTY_UINT16, 1), false},
        {"one value of an unknown item type", TWON_ONEVALUE, OneValue(15, TWSX_MEMORY), OneValue(TWTY_UINT16, 1),
         false},
        {"no answer", 0, {}, OneValue(TWTY_UINT16, 1), false},
    };
    for (const auto& c : cases) {
        // Each case loads the wrapper anew, so that neither capability answers nor recorded calls
        // of the case before can decide its result.
        InstallAndLoad();
        // Without an entry for the capability, AnswerCapability returns TWRC_FAILURE, which is the
        // "no answer" case.
        if (!c.mech.empty()) AddCapAnswer(Source(), ICAP_XFERMECH, c.mechType, c.mech);
        AddCapAnswer(Source(), ICAP_AUTOSIZE, TWON_ONEVALUE, c.autosize);
        Script(kThreeStrips);
        TW_IMAGEINFO info;
        EXPECT_EQ(TWRC_SUCCESS, ImageInfo(&info)) << c.name;
        EXPECT_EQ(c.preRead ? 237 : 999, info.ImageLength) << c.name;
        // A pre-read shows in two ways at once: the length becomes the sum 237 and three strip
        // calls are recorded. Otherwise the length stays 999 and no strip is fetched.
        EXPECT_EQ(c.preRead ? 3 : 0, Count(DAT_IMAGEMEMXFER)) << c.name;
        // The framework calls TearDown once more after the test body, so it has to bear a second
        // call with nothing loaded in between.
        TearDown();
    }
}

TEST_F(PreRead, WithoutTheConditionEveryCallPassesOn) {
    InstallAndLoad();
    AddCapAnswer(Source(), ICAP_XFERMECH, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWSX_NATIVE));
    AddCapAnswer(Source(), ICAP_AUTOSIZE, TWON_ONEVALUE, OneValue(TWTY_UINT16, 1));
    Script(kThreeStrips);
    TW_IMAGEINFO info;
    EXPECT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    TW_SETUPMEMXFER setup{};
    Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(TWRC_SUCCESS, Strip(&xfer, &buffer));
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    std::vector<TW_UINT16> dats;
    for (const CallRecord& r : CallsSince(0)) {
        // Capability queries are left out because the wrapper can make them itself to test the
        // condition. What remains has to be the application's four calls, once each and in order.
        if (r.dat != DAT_CAPABILITY) dats.push_back(r.dat);
    }
    EXPECT_EQ((std::vector<TW_UINT16>{DAT_IMAGEINFO, DAT_SETUPMEMXFER, DAT_IMAGEMEMXFER, DAT_PENDINGXFERS}), dats);
    EXPECT_EQ(100u, xfer.Rows);
}

// A page whose strips are asked for before any image information is passed through for its whole
// length; the later question must not start a pre-read in the middle of it.
TEST_F(PreRead, StripsRequestedWithoutImageInformationPassOn) {
    Page(kThreeStrips);
    for (int i = 0; i < 3; ++i) {
        TW_IMAGEMEMXFER xfer;
        std::vector<uint8_t> buffer;
        const int before = Source().callCount;
        Strip(&xfer, &buffer);
        const auto calls = CallsSince(before);
        ASSERT_FALSE(calls.empty());
        // The last call is the one checked, since capability queries may come before it within the
        // same request.
        EXPECT_EQ(DAT_IMAGEMEMXFER, calls.back().dat);
        // An equal address proves that the request was handed on as it is, not through a record of
        // the wrapper's own.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&xfer), calls.back().data) << "the application's own record";
    }
    TW_IMAGEINFO info;
    const int before = Source().callCount;
    ImageInfo(&info);
    EXPECT_EQ(999, info.ImageLength) << "a forward transfer object passes the information on too";
    EXPECT_EQ(1, Count(DAT_IMAGEINFO, before));
}

// The bytes copied are the smallest of three sizes: the length the application states, the real
// size of its handle, and the block that was kept. A kept strip of 12000 bytes therefore gives
// 1000 to a buffer of length 1000, and also to a handle of 1000 bytes whose stated length is
// 12000.
TEST_F(PreRead, TheApplicationsMemoryGetsAtMostWhatItHoldsAndWhatWasKept) {
    const struct {
        const char* name;
        TW_UINT32 flags;
        TW_UINT32 length;
        TW_UINT32 reported;  // the source's BytesWritten; 0: what it wrote
        size_t copied;
        size_t handleSize = kPreferred + 64;
    } cases[] = {
        {"pointer", TWMF_POINTER, kPreferred, 0, 100 * kRowBytes},
        {"handle", TWMF_HANDLE, kPreferred, 0, 100 * kRowBytes},
        {"neither", 0, kPreferred, 0, 0},
        {"short pointer", TWMF_POINTER, 1000, 0, 1000},
        {"short handle", TWMF_HANDLE, 1000, 0, 1000},
        {"source claims more than its block", TWMF_POINTER, kPreferred + 64, kPreferred + 64, kPreferred},
        // The application's length says more than its handle holds.
        {"handle smaller than its length", TWMF_HANDLE, kPreferred, 0, 1000, 1000},
    };
    for (const auto& c : cases) {
        // A single strip that ends the page is enough, as each case makes one request.
        Page({{100, kColumns, kRowBytes, TWRC_XFERDONE, 0x5A, c.reported}});
        TW_IMAGEINFO info;
        ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info)) << c.name;
        std::vector<uint8_t> buffer(kPreferred + 64, 0xAA);
        HGLOBAL handle = GlobalAlloc(GHND, c.handleSize);
        // GHND gives zeroed memory, so the block gets the same 0xAA as the pointer buffer and one
        // check serves for both.
        std::memset(GlobalLock(handle), 0xAA, c.handleSize);
        GlobalUnlock(handle);
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory = TW_MEMORY{TWMF_APPOWNS | c.flags, c.length,
                                (c.flags & TWMF_HANDLE) ? TwAddr(handle) : TwAddr(buffer.data())};
        // The return code does not depend on how much was copied: even the case with neither flag,
        // which receives no bytes, gets the strip's TWRC_XFERDONE.
        EXPECT_EQ(TWRC_XFERDONE, Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer)) << c.name;
        // BytesWritten stays the source's figure and is not cut to what was copied. The short
        // pointer gets 1000 bytes but still reads 12000, and the overstated strip reads 12064 with
        // 12000 copied.
        EXPECT_EQ(c.reported ? c.reported : 100 * kRowBytes, xfer.BytesWritten) << c.name;
        // Looks for damage to the heap before the blocks are freed, which the byte checks inside
        // the buffers could not show.
        EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr)) << c.name << ": no block overrun";
        const uint8_t* got = buffer.data();
        size_t size = buffer.size();
        if (c.flags & TWMF_HANDLE) {
            got = static_cast<const uint8_t*>(GlobalLock(handle));
            // GlobalSize may return more than was asked for, so the real size is used for the
            // count and the bound.
            size = GlobalSize(handle);
        }
        EXPECT_EQ(c.copied, static_cast<size_t>(std::count(got, got + size, 0x5A))) << c.name;
        // When the copy fills the block to its end, as with the 1000-byte handle, there may be no
        // byte after it to look at.
        if (c.copied < size) {
            EXPECT_EQ(0xAA, got[c.copied]) << c.name << ": nothing past it";
        }
        if (c.flags & TWMF_HANDLE) GlobalUnlock(handle);
        GlobalFree(handle);
        TearDown();
    }
}

TEST_F(PreRead, AStripRequestWithoutMemoryFailsAndKeepsTheStrip) {
    Page(kThreeStrips);
    TW_IMAGEINFO info;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    TW_IMAGEMEMXFER none{};
    // The flags and the length are valid and just the address is null, so the failure comes from
    // the missing memory alone.
    none.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, kPreferred, 0};
    EXPECT_EQ(TWRC_FAILURE, Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &none));
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(TWRC_SUCCESS, Strip(&xfer, &buffer));
    EXPECT_EQ(0x11, buffer[0]) << "the first strip is still the first";
}

// Each of the three calls drops the strips still kept. After one strip has been served, two with
// 0x22 and 0x33 are left, and neither may turn up in the page that follows.
TEST_F(PreRead, LeftoverStripsNeverReachTheNextPage) {
    const struct {
        const char* name;
        TW_UINT16 dat;
        TW_UINT16 msg;
    } ends[] = {
        {"end of transfer mid-page", DAT_PENDINGXFERS, MSG_ENDXFER},
        {"a new enable", DAT_USERINTERFACE, MSG_ENABLEDS},
        {"disable", DAT_USERINTERFACE, MSG_DISABLEDS},
    };
    for (const auto& e : ends) {
        Page(kThreeStrips);
        TW_IMAGEINFO info;
        ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
        TW_IMAGEMEMXFER xfer;
        std::vector<uint8_t> buffer;
        Strip(&xfer, &buffer);
        TW_PENDINGXFERS pending{};
        TW_USERINTERFACE ui{};
        const int before = Source().callCount;
        // The cast gives both branches of the conditional a common type, void*.
        Call(DG_CONTROL, e.dat, e.msg, e.dat == DAT_PENDINGXFERS ? static_cast<void*>(&pending) : &ui);
        EXPECT_EQ(1, Count(e.dat, before)) << e.name << ": the call reaches the source";
        // The new page has a length and a fill of its own. A result of 50 and 0x44 can therefore
        // not come from the old page, which would give 237 and 0x22.
        Script({{50, kColumns, kRowBytes, TWRC_XFERDONE, 0x44, 0}});
        ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info)) << e.name;
        EXPECT_EQ(50, info.ImageLength) << e.name << ": the next page is read afresh";
        EXPECT_EQ(TWRC_XFERDONE, Strip(&xfer, &buffer)) << e.name;
        EXPECT_EQ(0x44, buffer[0]) << e.name;
        TearDown();
    }
}

// Serving the last strip does not end the page for the wrapper. Until the end of the transfer is
// called, the image information is answered from what was kept, without a call to the source.
TEST_F(PreRead, ImageInformationAfterTheLastStripIsTheKeptOneUntilTheEnd) {
    Page(kThreeStrips);
    TW_IMAGEINFO info;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    for (int i = 0; i < 3; ++i) {
        TW_IMAGEMEMXFER xfer;
        std::vector<uint8_t> buffer;
        Strip(&xfer, &buffer);
    }
    const int before = Source().callCount;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    EXPECT_EQ(237, info.ImageLength);
    EXPECT_EQ(0, Count(DAT_IMAGEINFO, before)) << "no second pre-read in state 7";
    EXPECT_EQ(0, Count(DAT_IMAGEMEMXFER, before));
}

TEST_F(PreRead, FailuresOfTheInformationOrTheSetUpReachTheApplication) {
    orvtest::ProcessLog log;
    const struct {
        TW_UINT16 dat;
        const char* line;
    } cases[] = {
        {DAT_IMAGEINFO, "DS_Entry() error 1 in CScanAtGETIMAGEINFO::OnGetImageInfo(1)."},
        {DAT_SETUPMEMXFER, "DS_Entry() error 1 in CScanAtGETIMAGEINFO::OnGetImageInfo(2)."},
    };
    for (const auto& c : cases) {
        Page(kThreeStrips);
        // A rule is looked up before any scripted answer, so the source now fails this one call
        // and answers the others as usual.
        Answer(c.dat, MSG_GET, TWRC_FAILURE);
        // Marks the end of the log, so that a line written by the case before cannot satisfy the
        // search.
        const size_t mark = log.Size();
        TW_IMAGEINFO info;
        EXPECT_EQ(TWRC_FAILURE, ImageInfo(&info));
        // Both answers are needed before the first strip can be read, so a failure of either
        // leaves the strips untouched.
        EXPECT_EQ(0, Count(DAT_IMAGEMEMXFER));
        EXPECT_NE(std::string::npos, log.TextSince(mark).find(c.line)) << log.TextSince(mark);
        TearDown();
    }
}

// The failing strip that ends the page counts its rows like any other: the
// image information sums the rows of every strip the application receives.
TEST_F(PreRead, AFailingStripEndsThePageWithItsCode) {
    Page({{100, kColumns, kRowBytes, TWRC_SUCCESS, 0x11, 0}, {60, kColumns, kRowBytes, TWRC_CANCEL, 0x22, 0}});
    TW_IMAGEINFO info;
    // The cancellation does not show here: the information succeeds, and TWRC_CANCEL is given to
    // the application with the strip it belongs to, after the good one.
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    EXPECT_EQ(160, info.ImageLength) << "the cancelled strip's 60 rows count too";
    EXPECT_EQ(static_cast<TW_INT32>(kColumns), info.ImageWidth);
    EXPECT_EQ(2, Count(DAT_IMAGEMEMXFER));
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(TWRC_SUCCESS, Strip(&xfer, &buffer));
    EXPECT_EQ(TWRC_CANCEL, Strip(&xfer, &buffer));
    EXPECT_EQ(60u, xfer.Rows);
}

// The width is the columns of the strips that report them: a strip that
// says nothing of its columns (0), the page's last or failing one above all,
// leaves the width the earlier strips gave. A page none of whose strips
// reports columns has the width 0 the pre-read starts from, not the source's
// provisional 999.
TEST_F(PreRead, AStripWithoutColumnsLeavesTheWidth) {
    // In the page with a silent middle strip the columns run 32, 0, 40 and the width is 40, so the
    // first report does not settle it. Rows count whether or not a strip gives its columns: 100 +
    // 20 = 120 for the failing one.
    const struct {
        const char* name;
        std::vector<StripAnswer> strips;
        TW_INT32 width;
        TW_INT32 length;
    } cases[] = {
        {"every strip with its columns", kThreeStrips, 40, 237},
        {"the last strip without",
         {{100, kColumns, kRowBytes, TWRC_SUCCESS, 0x11, 0}, {37, 0, kRowBytes, TWRC_XFERDONE, 0x22, 0}}, 40, 137},
        {"a failing strip without",
         {{100, kColumns, kRowBytes, TWRC_SUCCESS, 0x11, 0}, {20, 0, kRowBytes, TWRC_CANCEL, 0x22, 0}}, 40, 120},
        {"a middle strip without",
         {{100, 32, kRowBytes, TWRC_SUCCESS, 0x11, 0},
          {100, 0, kRowBytes, TWRC_SUCCESS, 0x22, 0},
          {37, kColumns, kRowBytes, TWRC_XFERDONE, 0x33, 0}},
         40, 237},
        {"no strip with columns",
         {{100, 0, kRowBytes, TWRC_SUCCESS, 0x11, 0}, {37, 0, kRowBytes, TWRC_XFERDONE, 0x22, 0}}, 0, 137},
    };
    for (const auto& c : cases) {
        Page(c.strips);
        TW_IMAGEINFO info;
        ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info)) << c.name;
        EXPECT_EQ(c.width, info.ImageWidth) << c.name;
        EXPECT_EQ(c.length, info.ImageLength) << c.name;
        // Each strip still reaches the application with its own columns.
        for (const StripAnswer& strip : c.strips) {
            TW_IMAGEMEMXFER xfer;
            std::vector<uint8_t> buffer;
            EXPECT_EQ(strip.rc, Strip(&xfer, &buffer)) << c.name;
            EXPECT_EQ(strip.columns, xfer.Columns) << c.name;
            EXPECT_EQ(strip.fill, buffer[0]) << c.name;
        }
        TearDown();
    }
}

TEST_F(PreRead, APageWithoutBufferOrEndStopsWithAFailingStrip) {
    // No preferred size: nothing can be read.
    Page(kThreeStrips, 0);
    TW_IMAGEINFO info;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    // With a preferred size of 0 the pre-read makes no strip request at all, yet the image
    // information succeeds. The application meets the failure at its first strip.
    EXPECT_EQ(0, Count(DAT_IMAGEMEMXFER));
    TW_IMAGEMEMXFER xfer;
    std::vector<uint8_t> buffer;
    EXPECT_EQ(TWRC_FAILURE, Strip(&xfer, &buffer));
    TearDown();

    // A source that never ends its page.
    Page({});
    // With no scripted strips and this flag set, AnswerStrip gives a one-row strip with
    // TWRC_SUCCESS each time, so just a limit in the pre-read can stop the reading.
    Source().endless = 1;
    ASSERT_EQ(TWRC_SUCCESS, ImageInfo(&info));
    // The source's own counter is used because the call records stop at kMaxCalls, while
    // stripCalls goes on counting.
    const int read = Source().stripCalls;
    // The bounds leave the exact limit open: high enough for a long page, low enough to end.
    EXPECT_GT(read, 1000);
    EXPECT_LT(read, 100000);
    // Each endless strip has one row, so the length equals the number of strips read.
    EXPECT_EQ(read, info.ImageLength);
    int successes = 0;
    while (Strip(&xfer, &buffer) == TWRC_SUCCESS) ++successes;
    EXPECT_EQ(read, successes) << "then the failing strip";
}

}  // namespace
}  // namespace dstest
