// The device object on the simulated unit, through the real robin.dll and
// kestrel.dll: its pages, calibration, the lock switch and a page through
// the pipeline.
#include "UnitPages.h"

using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using namespace glassbedtest;
namespace isis = orv::isis;
namespace op = plt470sim::op;

namespace {

constexpr const char* kDeviceName = "\\\\.\\USBSCAN0";

// One inch in from the glass's corner, 2560 x 1200 (1/1200 inch): 640 x 300
// pixels at 300 dpi and 320 x 150 at 150 dpi, both multiples of 8.
FlatbedScanSettings PageRequest() {
    FlatbedScanSettings r = Request(3);
    r.left = 1200;
    r.top = 1200;
    r.width = 2560;
    r.length = 1200;
    return r;
}

class OnTheUnit : public plt470sim::SimulatedUnitTest {
protected:
    void SetUp() override {
        SimulatedUnitTest::SetUp();
        if (HasFatalFailure()) return;
        SetAlwaysDoCalibration(nullptr);
        m_device = std::make_unique<CFlatbedScanner>();
        ASSERT_EQ(0, m_device->Init(kDeviceName, FALSE));
    }
    void TearDown() override {
        if (m_device && m_device->lldctrl()) m_device->lldctrl()->Uninit();
        m_device.reset();
        SimulatedUnitTest::TearDown();
    }

    // The front side of a page read backwards (the unit's turned lines back
    // upright), into `image`; the window it was scanned with.
    plt470sim::ScanWindow ScanFront(const FlatbedScanSettings& request, orv::IOrvImage* image) {
        return ScanFrontWith(*m_device, request, image);
    }
    plt470sim::ScanWindow ScanFrontWith(CFlatbedScanner& device, const FlatbedScanSettings& request,
                                        orv::IOrvImage* image) {
        EXPECT_EQ(0, device.set_scanparam(&request));
        EXPECT_EQ(0, device.tell_scanner());
        EXPECT_EQ(0, device.calibration());
        EXPECT_EQ(0, device.scan_start());
        EXPECT_EQ(0, device.backward_read(image));
        EXPECT_EQ(0, device.scan_end());
        return unit().window().value_or(plt470sim::ScanWindow());
    }

    std::unique_ptr<CFlatbedScanner> m_device;
};

// In a lit room with the cover open: the front holds the page and the room's
// light, the back-side pass (the lamp off) the room's light alone, each read
// as the driver reads it (the front backwards, the back as it comes).
TEST_F(OnTheUnit, TheFrontAndItsBackPassAreTheUnitsRendering) {
    const FlatbedScanSettings request = PageRequest();
    orv::CImg* front = NewImage(640, 300, 24);
    orv::CImg* back = NewImage(320, 150, 24);
    ASSERT_TRUE(front && back);
    plt470sim::Tone lit;
    lit.ambientLight = 90;
    unit().configure([&](plt470sim::UnitConfig& config) { config.ambientLight = lit.ambientLight; });

    const plt470sim::ScanWindow frontWindow = ScanFront(request, front);
    EXPECT_EQ(300, frontWindow.xResolution);
    EXPECT_FALSE(frontWindow.backSide());
    const std::vector<uint8_t> expectedFront =
        Turned(Rendered(frontWindow, plt470sim::Side::Front, 300, 4, &lit), 640 * 3);
    EXPECT_EQ(0u, Differences(expectedFront, front->get_data())) << "the front, the unit's lines turned back";

    ASSERT_EQ(0, m_device->tell_scanner());
    ASSERT_EQ(150, m_device->remaining_lines());
    ASSERT_EQ(0, m_device->scan_start());
    ASSERT_EQ(0, m_device->read(back));
    ASSERT_EQ(0, m_device->scan_end());
    const plt470sim::ScanWindow backWindow = unit().window().value_or(plt470sim::ScanWindow());
    EXPECT_EQ(150, backWindow.xResolution);
    EXPECT_TRUE(backWindow.backSide());
    const std::vector<uint8_t> expectedBack = Rendered(backWindow, plt470sim::Side::Rear, 150, 4, &lit);
    EXPECT_EQ(0u, Differences(expectedBack, back->get_data())) << "the back, as the unit reads it";
    EXPECT_NE(expectedBack.front(), expectedBack[expectedBack.size() - 3 * 160]) << "the room's light falls off";
    front->Release();
    back->Release();
}

// The unit calibrates for a window that does not say it may skip calibration.
int Calibrations(const std::vector<plt470sim::CommandRecord>& log) {
    int n = 0;
    for (const plt470sim::CommandRecord& r : log) {
        if (r.opcode() != op::kSetWindow) continue;
        plt470sim::WindowError error{};
        const auto window = plt470sim::decodeWindow(r.data, error);
        n += window && !window->skipCalibration();
    }
    return n;
}

TEST_F(OnTheUnit, TwoIdenticalPagesCalibrateOnce) {
    const FlatbedScanSettings request = PageRequest();
    orv::CImg* front = NewImage(640, 300, 24);
    ASSERT_NE(nullptr, front);
    unit().clearCommandLog();
    ScanFront(request, front);
    EXPECT_EQ(1, Calibrations(unit().commandLog())) << "the first page";
    unit().clearCommandLog();
    ScanFront(request, front);
    const auto second = unit().commandLog();
    EXPECT_EQ(0, Calibrations(second)) << "the same page again";
    EXPECT_EQ(1u, unit().commandLog(op::kSetWindow).size());
    front->Release();
}

// The unit's driver keeps one scanner object per process. A device object
// started while an older one has not ended (a driver instance begun again
// while a device change still held the old instance's devices) keeps its
// unit when the older one is ended after it started.
TEST_F(OnTheUnit, ADeviceEndedLateLeavesTheUnitToTheOneStartedSince) {
    CFlatbedScanner again;
    ASSERT_EQ(0, again.Init(kDeviceName, FALSE));
    m_device->lldctrl()->Uninit();  // the old instance's late end
    m_device.reset();
    orv::CImg* front = NewImage(640, 300, 24);
    ASSERT_NE(nullptr, front);
    const plt470sim::ScanWindow window = ScanFrontWith(again, PageRequest(), front);
    EXPECT_EQ(0u, Differences(Turned(Rendered(window, plt470sim::Side::Front, 300), 640 * 3), front->get_data()))
        << "the page of the device started since";
    front->Release();
    again.lldctrl()->Uninit();
}

TEST_F(OnTheUnit, TheLockSwitchGives4803) {
    unit().setLockSwitch(true);
    const FlatbedScanSettings request = PageRequest();
    ASSERT_EQ(0, m_device->set_scanparam(&request));
    EXPECT_EQ(isis::kLockSwitchOn, m_device->tell_scanner());
    EXPECT_NE(0, m_device->scan_start());
    EXPECT_EQ(0, m_device->scan_end()) << "a failed start still ends";
    unit().setLockSwitch(false);
}

// A page through a single-stream core on the unit: its scan stage, an identity
// Retouch.dll and the driver stage, read as the kit reads it.
TEST_F(OnTheUnit, PagesThroughThePipelineAreTheUnitsRendering) {
    HMODULE almanac = LoadLibraryA((ProgramFolder() + "Almanac.dll").c_str());  // the stores live there
    ASSERT_NE(nullptr, almanac);
    struct Case {
        const char* name;
        int32_t bpp;
        bool block, lampRemoval;
        const char* upsideDown;  // [PFS] "EnableUpsideDown"
        bool turned;  // the unit's lines turned back (read backwards)
    } cases[] = {
        {"colour, page mode", 24, false, false, nullptr, true},
        {"gray, page mode", 8, false, false, nullptr, true},
        {"colour, page mode, EnableUpsideDown 0", 24, false, false, "0", false},
        {"gray, block mode", 8, true, false, nullptr, false},
        {"colour with lamp removal", 24, false, true, nullptr, true},
    };
    for (const Case& c : cases) {
        SetPfs("EnableUpsideDown", c.upsideDown);
        ScanInfoDouble info;
        info.width = 640;
        info.length = 300;
        info.left = info.top = 300;  // one inch in
        info.bpp = c.bpp;
        info.values[orv::AV_WINDOWS_NOT_READ] = c.block ? 1 : 0;
        info.values[orv::AV_REMOVE_LAMP] = c.lampRemoval ? 1 : 0;
        AdapterDouble adapter;
        unit().clearCommandLog();
        glassbed::CSingleStreamScanCtrl core(m_device.get(), &adapter, &info);
        ASSERT_EQ(0, core.batchscan_start()) << c.name;
        glassbed::CImgIterator* iterator = nullptr;
        ASSERT_EQ(0, core.scan_start(&iterator)) << c.name;
        std::unique_ptr<glassbed::CImgIterator> page(iterator);
        ASSERT_EQ(0, page->forward_tags()) << c.name;
        StreamDouble stream;
        while (page->has_next()) {
            std::unique_ptr<glassbed::CImgPiece> piece(page->next());
            ASSERT_TRUE(piece) << c.name;
            stream.Write(piece->get_data(), piece->get_size());
        }
        EXPECT_EQ(isis::kEndOfZone, page->reason_of_no_next()) << c.name;
        EXPECT_EQ(0, page->backward_tags()) << c.name;
        EXPECT_EQ(0, core.scan_end()) << c.name;
        EXPECT_EQ(0, core.batchscan_end()) << c.name;
        page.reset();

        const auto windows = Windows(unit().commandLog());
        ASSERT_EQ(c.lampRemoval ? 2u : 1u, windows.size()) << c.name;
        EXPECT_FALSE(windows[0].backSide()) << c.name << ": the front pass reads the front";
        if (c.lampRemoval) {
            EXPECT_EQ(150, windows[1].xResolution) << c.name;
            EXPECT_TRUE(windows[1].backSide()) << c.name;
        }
        const uint32_t pixelBytes = c.bpp / 8;
        std::vector<uint8_t> expected = Rendered(windows[0], plt470sim::Side::Front, 300, c.bpp == 24 ? 4 : 2);
        if (c.turned) expected = Turned(expected, 640 * pixelBytes, pixelBytes);
        ASSERT_EQ(expected.size(), stream.written.size()) << c.name;
        EXPECT_EQ(0u, Differences(expected, stream.written.data())) << c.name;
    }
    SetPfs("EnableUpsideDown", nullptr);
    FreeLibrary(almanac);
}

}  // namespace
