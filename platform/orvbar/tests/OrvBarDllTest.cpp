// orvbar.dll as the pipeline reaches it: loaded by name from Shared Files,
// its seven entries bound by name.
#include <gtest/gtest.h>
#include <windows.h>

#include "Detection.h"
#include "SharedLibrary.h"
#include "TestPages.h"
#include "orv/OrvBarApi.h"

namespace {

using namespace orv::bar;
using namespace orvbartest;

// Gives null for a name the library does not export, so the result has to be checked before it is
// called. The step through void* keeps compilers from warning about a cast between unrelated
// function types.
template <typename Fn>
Fn Entry(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Loads the library anew for each test and binds the two entries that reading a page needs; the
// other entries are bound in the test that calls them.
class OrvBarDll : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp and gtest skips the test body, so the tests may use
    // m_module, m_detect and m_release without checking them again.
    void SetUp() override {
        m_module = orv::LoadSharedLibrary(kLibraryName);
        ASSERT_NE(m_module, nullptr) << "orvbar.dll not found, error " << GetLastError();
        // A copy of the library found in some other folder would load just as well; the path check
        // makes that a failure.
        char path[MAX_PATH] = {};
        GetModuleFileNameA(m_module, path, MAX_PATH);
        ASSERT_NE(std::string(path).find("Shared Files"), std::string::npos) << path;
        m_detect = Entry<DetectBarcodeAFn>(m_module, "OrvBarDetectBarcodeA");
        m_release = Entry<ReleaseInfoAFn>(m_module, "OrvBarReleaseInfoA");
        ASSERT_NE(m_detect, nullptr);
        ASSERT_NE(m_release, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no module to free.
        if (m_module) FreeLibrary(m_module);
    }
    std::vector<Found> Read(const Page& page, Ask ask, int* rc = nullptr) {
        return Detect(m_detect, m_release, page, ask, rc);
    }

    HMODULE m_module = nullptr;
    DetectBarcodeAFn m_detect = nullptr;
    ReleaseInfoAFn m_release = nullptr;
};

TEST_F(OrvBarDll, EveryEntryIsExportedByName) {
    // EXPECT instead of ASSERT lets the loop go on, so one run names each missing entry.
    for (const char* name : kEntryNames) EXPECT_NE(GetProcAddress(m_module, name), nullptr) << name;
}

TEST_F(OrvBarDll, EntriesNeverCalledAnswerNotSupported) {
    auto enabled = Entry<EnabledFn>(m_module, "OrvBarEnabled");
    auto count = Entry<GetBarTypeCountFn>(m_module, "OrvBarGetBarTypeCount");
    auto type = Entry<GetBarTypeFn>(m_module, "OrvBarGetBarType");
    auto dialog = Entry<SetDialogAFn>(m_module, "OrvBarSetDialogA");
    auto releaseType = Entry<ReleaseBarTypeFn>(m_module, "OrvBarReleaseBarType");
    // Gives the entries that take a pointer real memory to point at.
    int32_t scratch[4] = {};
    EXPECT_EQ(enabled(), kErrNotSupported);
    EXPECT_EQ(count(), kErrNotSupported);
    EXPECT_EQ(type(0, scratch), kErrNotSupported);
    EXPECT_EQ(dialog(nullptr, scratch), kErrNotSupported);
    EXPECT_EQ(releaseType(scratch), kErrNotSupported);
}

// Both directions, through the entries: a Code 128 upside down read in
// direction 1 only, an EAN-13 turned 90 degrees in direction 2 only.
TEST_F(OrvBarDll, ReadsEachDirectionInItsOwnPass) {
    // The text lines end 0.9 inch down, while the first symbol, 12 mm high and centred at 1.6
    // inches, starts at about 1.3, so text and bars do not touch.
    Page page(5.0, 4.0, 300);
    page.AddTextLines(0.2, 0.2, 4.8, 0.9, 10, 5);
    // 182 and 88 degrees are upside down and a quarter turn, each two degrees off, so neither
    // symbol lies exactly along the pixel grid.
    const Box label = page.PasteSymbol(Symbol("ORV-4711"), 2.0, 1.6, 182.0, 0.33, 12.0);
    const Box turned = page.PasteSymbol(Symbol("9780201379624"), 4.2, 2.5, 88.0, 0.33, 12.0);
    Ask ask;
    int rc = -99;
    std::vector<Found> found = Read(page, ask, &rc);
    EXPECT_EQ(rc, kOk);
    // Both symbols are on the page, so a count of one also proves that the turned one was left
    // out. It is an ASSERT because found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, kTypeCode128);
    EXPECT_EQ(found[0].text, "ORV-4711");
    // One pixel of slack on each side allows for rounding between the pasted box and the reported
    // one.
    EXPECT_GE(found[0].left, label.left - 1);
    EXPECT_LE(found[0].right, label.right + 1);
    EXPECT_GE(found[0].top, label.top - 1);
    EXPECT_LE(found[0].bottom, label.bottom + 1);

    // Same page and same request except for the direction, so the different answer can only come
    // from that field.
    ask.direction = kDirectionTurned;
    found = Read(page, ask, &rc);
    EXPECT_EQ(rc, kOk);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, kTypeEan13);
    EXPECT_EQ(found[0].text, "9780201379624");
    EXPECT_GE(found[0].left, turned.left - 1);
    EXPECT_LE(found[0].right, turned.right + 1);
}

TEST_F(OrvBarDll, BadBlocksAndReleaseTwice) {
    Page page(2.0, 1.0, 200);
    // Modules of 0.4 mm at 200 dpi are about 3.1 pixels wide (0.4 / 25.4 * 200).
    page.PasteSymbol(Symbol("96385074"), 1.0, 0.5, 0.0, 0.4, 12.0);
    std::vector<uint8_t> packed;
    Ask ask;
    orv::IPImageDesc image = Descriptor(page, packed);
    // params refers to image by address, so the later changes to image.bps reach the entry without
    // building params again.
    DetectParams params = Params(&image, ask);
    DetectResult result{12, 0, nullptr};
    // One field is spoiled at a time and put right before the next call, so each error code has a
    // single cause.
    params.size = 52;
    EXPECT_EQ(m_detect(&params, &result), kErrParamsSize);
    params.size = 48;
    params.direction = 0;
    EXPECT_EQ(m_detect(&params, &result), kErrDirection);
    params.direction = 1;
    image.bps = 8;
    EXPECT_EQ(m_detect(&params, &result), kErrImage);
    image.bps = 1;
    EXPECT_EQ(m_detect(nullptr, &result), kErrNullBlock);
    // The same blocks must work once they are put right: the refused calls may not leave anything
    // behind in them.
    ASSERT_EQ(m_detect(&params, &result), kOk);
    ASSERT_EQ(result.count, 1);
    EXPECT_STREQ(result.found[0].text, "96385074");
    EXPECT_EQ(result.found[0].type, kTypeEan8);
    EXPECT_EQ(m_release(&result), kOk);
    // The entry clears the pointer when it frees the list; that is what makes the second release
    // below a harmless kOk. Texts in the list must be read before the first release.
    EXPECT_EQ(result.found, nullptr);
    EXPECT_EQ(m_release(&result), kOk);
    EXPECT_EQ(m_release(nullptr), kErrNullBlock);
}

}  // namespace
