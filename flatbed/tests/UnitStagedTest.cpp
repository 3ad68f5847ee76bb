// The staged Glassbed.dll on the simulated unit, through the real robin.dll
// and kestrel.dll: connection and removal, and the road as the ISIS core
// drives it, with and without the installed Retouch.dll.
#include <algorithm>

#include "PageCheck.h"
#include "UnitPages.h"

using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using namespace glassbedtest;
namespace isis = orv::isis;
namespace op = plt470sim::op;

namespace {

// A page the road handed out (gray: 0 black; 1-bit: 1 ink), the window of
// pixels at 300 dpi asked for, held upright against the designed page by the
// page check (common/pagecheck).
void ExpectTheDesignedPage(const std::vector<uint8_t>& pixels, pagecheck::Mode mode, int32_t left, int32_t top,
                           int32_t width, int32_t length, size_t points) {
    pagecheck::Page page;
    page.width = static_cast<uint32_t>(width);
    page.length = static_cast<uint32_t>(length);
    page.samples = 1;
    page.bits = mode == pagecheck::Mode::BlackWhite ? 1 : 8;
    page.photometric = mode == pagecheck::Mode::BlackWhite ? 0 : 1;
    page.xResolution = page.yResolution = 300;
    page.pixels = pixels;
    const pagecheck::Verdict verdict =
        pagecheck::checkPage(page, pagecheck::askedWindow(left * 4, top * 4, page.width, page.length, 300, mode));
    EXPECT_TRUE(verdict.right) << verdict.summary();
    EXPECT_GT(verdict.pointsChecked, points) << verdict.summary();
}

// The staged Glassbed.dll with the staged robin, kestrel and Almanac beside
// it, a Retouch.dll (a double, or the installed one) and the libraries the
// installed one finds beside itself.
class StagedOnTheUnit : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : {"Glassbed.dll", "robin.dll", "kestrel.dll", "Almanac.dll"})
            ASSERT_TRUE(m_folder.Copy(std::string(kProductFolder) + file, file)) << file;
        ASSERT_TRUE(m_folder.Copy(m_retouch, "Retouch.dll"));
        // The libraries the installed Retouch.dll finds beside itself.
        for (const char* file : {"orvjpeg.dll", "orvip.dll", "Tessit.dll", "tumbler.exe"})
            ASSERT_TRUE(m_folder.Copy(std::string(kProductFolder) + file, file)) << file;
        m_glassbed = std::make_unique<GlassbedCopy>(m_folder.path());
        ASSERT_TRUE(m_glassbed->ready());
        m_object = m_glassbed->Create();
        ASSERT_NE(nullptr, m_object);
    }
    void TearDown() override {
        if (m_object) {
            m_object->UnInit();
            m_object->Release();
        }
        m_glassbed.reset();
        DeleteFileA((m_folder.path() + "PFS.ini").c_str());
        SimulatedUnitTest::TearDown();
    }

    orv::ORVDEVICEINFO Info() {
        orv::ORVDEVICEINFO info;
        std::memset(&info, 0, sizeof(info));
        info.dwSize = sizeof(info);
        m_object->GetInfo(&info);
        return info;
    }

    // The Retouch.dll copied beside Glassbed.dll.
    std::string m_retouch = ProgramFolder() + "retouch_double.dll";
    CopyFolder m_folder{"on-the-unit"};
    std::unique_ptr<GlassbedCopy> m_glassbed;
    orv::IOrvGlassbed* m_object = nullptr;
    AdapterDouble m_adapter;
};

uint32_t Be32(const plt470sim::Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST_F(StagedOnTheUnit, ConnectsAnswersTheUnitsFactsAndFollowsRemovalAndReturn) {
    ASSERT_EQ(0, m_object->Init(&m_adapter));

    char name[256] = {};
    EXPECT_EQ(0, m_object->DrvSend(isis::PIX_DRV_GET_STRING, static_cast<LONG>(0xFF7F0000),
                                   static_cast<LONG>(reinterpret_cast<LONG_PTR>(name))));
    EXPECT_STREQ("Norvi Flatbed Scanner Unit 360 Driver", name);

    // The facts come from the unit's INQUIRY and NVM.
    const plt470sim::Bytes nvm = unit().nvm();
    const std::string serial(reinterpret_cast<const char*>(&nvm[46]), 23);
    orv::ORVDEVICEINFO info = Info();
    EXPECT_STREQ("1.05", info.firmware);
    EXPECT_EQ(1u, info.version);
    EXPECT_EQ(serial.c_str(), std::string(info.serial));
    EXPECT_EQ(Be32(nvm, 12), info.total_counter);
    EXPECT_EQ(1, info.power_off_available);

    LONG bits = 0x10;
    unit().pressButton(2);
    EXPECT_EQ(0, m_object->DrvSend(isis::PIX_TAG_GET_LONG, isis::TAG_USER23,
                                   static_cast<LONG>(reinterpret_cast<LONG_PTR>(&bits))));
    EXPECT_EQ(0x11, bits) << "button 2 is the start button";
    unit().releaseButton();

    const uint32_t time = info.power_off_time == 45 ? 50 : 45;
    EXPECT_EQ(0, m_object->DrvSend(isis::PIX_TAG_SET_LONG, isis::TAG_POWER_OFF_TIME, static_cast<LONG>(time)));
    EXPECT_EQ(time, Info().power_off_time);

    // Unplugged, the core reports the removal; back, its return.
    orv::IOrvDeviceChange* change = nullptr;
    ASSERT_EQ(S_OK, m_object->QueryInterface(orv::IID_IOrvDeviceChange, reinterpret_cast<void**>(&change)));
    ASSERT_TRUE(fixture().unplug());
    EXPECT_EQ(0, change->Remove());
    ASSERT_TRUE(fixture().replug());
    EXPECT_EQ(0, change->Arrival(&m_adapter));
    change->Release();
    EXPECT_STREQ("1.05", Info().firmware) << "connected again";
}

// Glassbed's scan interface driven as the ISIS core drives it: the adapter
// answers the window's tags from a scripted tag table, which the real
// Almanac.dll reads; the pages go through the real robin.dll and kestrel.dll.
class RoadOnTheUnit : public StagedOnTheUnit {
protected:
    RoadOnTheUnit() {
        m_retouch = ProgramFolder() + "Retouch.dll";  // the identity Retouch
        m_adapter.tags = &m_tags;
    }
    void TearDown() override {
        if (m_scan) m_scan->Release();
        StagedOnTheUnit::TearDown();
    }
    // Init with the adapter; the scan interface as the core asks for it.
    void Start() {
        ASSERT_EQ(0, m_object->Init(&m_adapter));
        ASSERT_EQ(S_OK, m_object->QueryInterface(orv::IID_IOrvScanCtrl, reinterpret_cast<void**>(&m_scan)));
    }
    void SetPfs(const char* key, const char* value) {
        WritePrivateProfileStringA("PFS", key, value, (m_folder.path() + "PFS.ini").c_str());
    }

    // The pages of one batch as the core reads them: every chunk of each page,
    // in order. With `selectWindows` the core's TAG_WINDOW names each page's
    // window (1, 2, ...), as the core does for the windows of one page.
    std::vector<std::vector<uint8_t>> ScanBatch(int pages, bool selectWindows = false) {
        std::vector<std::vector<uint8_t>> read;
        EXPECT_EQ(0, m_scan->ScanBatchStart(0));
        for (int page = 0; page < pages; ++page) {
            if (selectWindows) m_tags.set_window(almanactest::Side::Kit, page + 1);
            const int started = m_scan->ScanPageStart(0);
            EXPECT_EQ(0, started) << "page " << page + 1;
            if (started != 0) break;
            EXPECT_EQ(0, m_scan->ScanForwardTags(0));
            StreamDouble stream;
            int result = 0;
            for (int i = 0; i < 10000 && (result = m_scan->ScanReadData(&stream, 0)) == 0; ++i) {
            }
            EXPECT_EQ(isis::kEndOfZone, result) << "page " << page + 1;
            EXPECT_EQ(0, m_scan->ScanPageFinish(0));
            read.push_back(stream.written);
        }
        EXPECT_EQ(0, m_scan->ScanBatchFinish(0));
        return read;
    }

    almanactest::FakeDriver m_tags;
    orv::IOrvScanCtrl* m_scan = nullptr;
};

TEST_F(RoadOnTheUnit, AlignedPagesAreTheUnitsRendering) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        const char* name;
        int32_t spp;
        const char* upsideDown;  // [PFS] "EnableUpsideDown"
        bool turnedBack;         // the unit's turned lines read back upright
    } cases[] = {
        {"colour", 3, nullptr, true},
        {"gray", 1, nullptr, true},
        {"colour, EnableUpsideDown 0: the unit's lines as read", 3, "0", false},
        {"gray, EnableUpsideDown 0: the unit's lines as read", 1, "0", false},
    };
    for (const Case& c : cases) {
        SetPfs("EnableUpsideDown", c.upsideDown);
        // One inch in from the glass's corner, 640 x 300 pixels at 300 dpi.
        m_tags.set_windows({{300, 300, 300, 300, 640, 300, c.spp, 8}});
        unit().clearCommandLog();
        const auto pages = ScanBatch(1);
        ASSERT_EQ(1u, pages.size()) << c.name;
        const auto windows = Windows(unit().commandLog());
        ASSERT_EQ(1u, windows.size()) << c.name;
        EXPECT_EQ(300, windows[0].xResolution) << c.name;
        std::vector<uint8_t> expected = Rendered(windows[0], plt470sim::Side::Front, 300, c.spp == 3 ? 4 : 2);
        // The page is as wide as the window the unit was given (648 pixels
        // for these 640: the unit's window is what the page is compared with).
        // Read back upright, the unit's extra columns (648 - 640) lie right of
        // the window, where the cut-out leaves them.
        if (c.turnedBack) expected = Turned(expected, windows[0].bytesPerLine, c.spp);
        ASSERT_EQ(expected.size(), pages[0].size()) << c.name;
        EXPECT_EQ(0u, Differences(expected, pages[0].data())) << c.name;
    }
    SetPfs("EnableUpsideDown", nullptr);
}

// The road with the installed Retouch.dll.
class RoadWithRetouch : public RoadOnTheUnit {
protected:
    RoadWithRetouch() { m_retouch = std::string(kProductFolder) + "Retouch.dll"; }
    // The installed PFS.ini's [PFS_Bin] (the 1-bit page's slices, set in the
    // unit's levels) in the staged folder's PFS.ini.
    void UseInstalledBinarySection() {
        std::vector<char> section(32768, '\0');
        const DWORD n = GetPrivateProfileSectionA("PFS_Bin", section.data(), static_cast<DWORD>(section.size()),
                                                  (std::string(kProductFolder) + "PFS.ini").c_str());
        ASSERT_GT(n, 0u) << "the installed PFS.ini has [PFS_Bin]";
        ASSERT_TRUE(WritePrivateProfileSectionA("PFS_Bin", section.data(), (m_folder.path() + "PFS.ini").c_str()));
    }
};

// A window asked for as JPEG leaves as one JPEG stream.
TEST_F(RoadWithRetouch, AJpegWindowIsOneJpegStreamOfTheWindowsSize) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    m_tags.set_windows({{300, 300, 300, 300, 640, 296, 3, 8}});
    m_tags.set_long(almanactest::Side::Feeder, isis::TAG_COMPRESSION, 6);
    unit().clearCommandLog();
    const auto pages = ScanBatch(1);
    ASSERT_EQ(1u, pages.size());
    const auto windows = Windows(unit().commandLog());
    ASSERT_EQ(1u, windows.size());
    bool jpegTag = false;
    for (const AdapterDouble::Put& put : m_adapter.puts) jpegTag |= put.tag == isis::TAG_COMPRESSION && put.value == 6;
    EXPECT_TRUE(jpegTag) << "259 = 6 among the page's tags";
    const jpegtest::Decoded decoded = jpegtest::Decode(pages[0]);
    ASSERT_TRUE(decoded.ok) << pages[0].size() << " bytes";
    // The unit scans 648 pixels for these 640; the cut-out step cuts the page
    // back to the window asked for.
    EXPECT_EQ(648, static_cast<int>(windows[0].bytesPerLine / 3)) << "the unit's window";
    EXPECT_EQ(640, decoded.width) << "the window asked for";
    EXPECT_EQ(296, decoded.length);
    EXPECT_EQ(3, decoded.components);
}

// Two windows of one page: two pages out and one SCAN to the unit; the second
// page comes from the original the Retouch kept of the first.
TEST_F(RoadOnTheUnit, TwoWindowsScanOnce) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    HMODULE retouch = GetModuleHandleA((m_folder.path() + "Retouch.dll").c_str());  // loaded by Glassbed
    ASSERT_NE(nullptr, retouch);
    const auto script = reinterpret_cast<void(WINAPI*)(int, int, int, int, int)>(
        reinterpret_cast<void*>(GetProcAddress(retouch, "RetouchScript")));
    ASSERT_NE(nullptr, script);
    script(0, 0, 0, 1, 0);  // the original kept
    m_tags.set_windows({{300, 300, 300, 300, 640, 300, 3, 8}, {300, 300, 600, 600, 320, 152, 3, 8}});
    unit().clearCommandLog();
    const auto pages = ScanBatch(2);
    script(0, 0, 0, 0, 0);
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ(1u, unit().commandLog(op::kScan).size());
    // The unit scans both windows' reach once; with an identity Retouch (which
    // cuts nothing) the second page is that stored original, upright.
    const auto windows = Windows(unit().commandLog());
    ASSERT_EQ(1u, windows.size());
    const uint32_t lines = static_cast<uint32_t>(pages[1].size() / windows[0].bytesPerLine);
    EXPECT_GE(lines, 452u) << "from the first window's top to the second's bottom";
    const std::vector<uint8_t> original =
        Turned(Rendered(windows[0], plt470sim::Side::Front, lines), windows[0].bytesPerLine);
    ASSERT_EQ(original.size(), pages[1].size());
    EXPECT_EQ(0u, Differences(original, pages[1].data()));
}

// Two windows of one page through the installed Retouch.dll, read
// backwards: the unit scans the reach of both (in whole blocks of columns)
// once, and each page is its window of the designed page, upright. The
// windows lie off the unit's 192-unit blocks and at other lines than the
// area's first and last, so a cut-out that took them at another place would
// show the neighbouring columns and lines.
TEST_F(RoadWithRetouch, TwoWindowsOfAPageAreEachTheirWindow) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    // Pixels at 300 dpi: left, top, width, length. Both windows hold text
    // lines: the first the page's first four, the second two further down.
    struct Window {
        int32_t left, top, width, length;
    } asked[] = {{303, 1350, 640, 300}, {330, 2000, 512, 160}};
    m_tags.set_windows({{300, 300, asked[0].left, asked[0].top, asked[0].width, asked[0].length, 1, 8},
                        {300, 300, asked[1].left, asked[1].top, asked[1].width, asked[1].length, 1, 8}});
    unit().clearCommandLog();
    const auto pages = ScanBatch(2, true);
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ(1u, unit().commandLog(op::kScan).size()) << "one scan for both windows";
    const auto windows = Windows(unit().commandLog());
    ASSERT_EQ(1u, windows.size());
    EXPECT_GT(windows[0].pixelsPerLine(), static_cast<uint32_t>(asked[1].left + asked[1].width - asked[0].left))
        << "the unit's area reaches right of both windows";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "first window" : "second window");
        const Window& w = asked[i];
        ASSERT_EQ(static_cast<size_t>(w.width) * w.length, pages[i].size());
        ExpectTheDesignedPage(pages[i], pagecheck::Mode::Gray, w.left, w.top, w.width, w.length,
                              static_cast<size_t>(w.width) * w.length / 100);
    }
}

// Handles the process holds: every value the handle table answers for.
size_t OpenHandles() {
    size_t count = 0;
    DWORD flags = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4)
        count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
    return count;
}

// Each page runs its image stage on a thread of its own, which loads the
// image libraries the installed Retouch.dll finds beside itself. Page after
// page the process holds no more than before: once freed on that thread, a
// library left the thread's handle and an event of its runtime behind.
TEST_F(RoadWithRetouch, PagesLeaveNoHandlesBehind) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    m_tags.set_windows({{300, 300, 300, 300, 640, 100, 1, 8}});
    for (int batch = 0; batch < 2; ++batch) ASSERT_EQ(1u, ScanBatch(1).size());
    const size_t before = OpenHandles();
    constexpr int kPages = 6;
    for (int batch = 0; batch < kPages; ++batch) ASSERT_EQ(1u, ScanBatch(1).size()) << "page " << batch + 1;
    EXPECT_LE(OpenHandles(), before + 1) << "after " << kPages << " more pages";
    // The libraries kept for the pages go with the driver.
    const std::string orvip = m_folder.path() + "orvip.dll";
    m_object->UnInit();
    EXPECT_EQ(nullptr, GetModuleHandleA(orvip.c_str()));
}

// A 1-bit window through the installed Retouch.dll and PFS.ini's slices from
// the unit's sensor levels (linear in light, the paper near 105): the page's
// ink is 1 (black) and its paper 0, at the designed page's places.
TEST_F(RoadWithRetouch, AOneBitWindowHasItsInkAtOneAndItsPaperAtZero) {
    UseInstalledBinarySection();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    m_tags.set_windows({{300, 300, 303, 1350, 640, 300, 1, 1}});
    const auto pages = ScanBatch(1);
    ASSERT_EQ(1u, pages.size());
    ASSERT_EQ(size_t{640 / 8} * 300, pages[0].size());
    ExpectTheDesignedPage(pages[0], pagecheck::Mode::BlackWhite, 303, 1350, 640, 300, 2000);
}

}  // namespace
