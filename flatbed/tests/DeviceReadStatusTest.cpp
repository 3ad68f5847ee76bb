// The device object over a scriptable robin.dll beside the test program (the
// test program holds Glassbed's code, so robin is found in its folder):
// reading a side, and the statuses with their codes.
#include "DeviceObjectFixture.h"

using glassbed::BUTTONINFO;
using glassbed::CFlatbedScanner;
using glassbed::FlatbedScanSettings;
using kestreltest::ToHex;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// ---------------------------------------------------------------------------
// Reading a side

// Both reads of a side, top-down and backwards (the flatbed's default):
// the same calls, the same lines left, and the same end of a page whose
// lines the unit never delivered.
TEST_F(DeviceObject, ReadSizes) {
    // The line count is length x yres / 1200, so 1000 gives 250 lines in each case, at 601 dpi
    // too, because only xres changes there. A call reads no more than the read size, the lines
    // left on the page and the lines still free in the image: with ReadLine 64 that makes 64 + 64
    // + 64 + 58.
    struct Case {
        const char* name;
        int32_t xres;
        int32_t imageLines;
        const char* readLine;     // PFS.ini "ReadLine"
        bool readFailsWithStatus0;
        std::vector<int32_t> lines;  // per ReadScan call
        int32_t linesLeft;
        int result = 0;
    } cases[] = {
        {"250 lines by 100", 300, 250, nullptr, false, {100, 100, 50}, 0},
        {"ReadLine 64", 300, 250, "64", false, {64, 64, 64, 58}, 0},
        {"601 dpi: one line a call", 601, 250, nullptr, false, std::vector<int32_t>(250, 1), 0},
        {"the image is shorter than the lines left", 300, 100, nullptr, false, {100}, 150},
        // The unit's sense key 0 or 6 gives status 0: the lines were never read,
        // and the page ends with the read error instead of handing them out.
        {"FALSE with status 0 ends the page", 300, 250, nullptr, true, {100}, 250, isis::kDeviceParameterError},
        {"ReadLine 0 reads line by line", 300, 3, "0", false, {1, 1, 1}, 247},
    };
    constexpr int32_t kWidth = 16;  // 8-bit gray: 16 bytes a line
    using Read = int (CFlatbedScanner::*)(orv::IOrvImage*);
    // Both methods have the same signature, so one pointer to member takes the whole table through
    // each of them.
    const std::pair<const char*, Read> reads[] = {{"read", &CFlatbedScanner::read},
                                                  {"backward_read", &CFlatbedScanner::backward_read}};
    for (const auto& [readName, readSide] : reads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(readName);
            // The setting is in place before Connect builds the device object, so the new object
            // cannot have seen the value of the previous case.
            SetPfs("ReadLine", c.readLine);
            Connect();
            FlatbedScanSettings request = Request(1);
            request.xres = c.xres;
            request.length = 1000;  // 250 lines at 300 dpi
            ASSERT_EQ(0, device().set_scanparam(&request));
            ASSERT_EQ(0, device().tell_scanner());
            ASSERT_EQ(250, device().remaining_lines());
            if (c.readFailsWithStatus0) {
                robin().Fail("ReadScan");
                robin().SetStatus(0);
            }
            robin().TakeCalls();
            orv::CImg* image = NewImage(kWidth, c.imageLines, 8);
            ASSERT_NE(nullptr, image);
            // The inner parentheses are required: a call binds tighter than .*, so without them
            // the pointer to member itself would be called.
            EXPECT_EQ(c.result, (device().*readSide)(image)) << c.name;
            image->Release();
            std::vector<std::string> expected;
            // The double notes a ReadScan with its size in bytes, so 100 lines of 16 bytes are
            // expected as "ReadScan 1600".
            for (int32_t n : c.lines) expected.push_back("ReadScan " + std::to_string(n * kWidth));
            std::vector<std::string> calls;
            for (const std::string& call : robin().TakeCalls())
                if (call.rfind("ReadScan", 0) == 0) calls.push_back(call);
            EXPECT_EQ(expected, calls) << c.name;
            EXPECT_EQ(c.linesLeft, device().remaining_lines()) << c.name;
            // The double outlives the device object of a case; a failure left switched on would
            // reach the reads of the next case.
            robin().Fail("ReadScan", 0);
        }
    }
}

TEST_F(DeviceObject, BackwardReadTurnsTheSideBy180Degrees) {
    struct Case {
        const char* name;
        int32_t bpp, width;
    } cases[] = {
        {"24 bits: the pixels turn, their bytes keep their order", 24, 3},
        {"8 bits: the bytes turn", 8, 5},
    };
    // With a read size of 2 the last read is a short one, so the turn has to hold across full and
    // partial reads alike.
    constexpr int32_t kLines = 5;  // read as 2, 2 and 1 lines
    for (const Case& c : cases) {
        SetPfs("ReadLine", "2");
        Connect();
        const int32_t bytesPerPixel = c.bpp / 8;
        const int32_t sync = c.width * bytesPerPixel;
        std::vector<uint8_t> page(static_cast<size_t>(sync) * kLines);
        // Each byte of the page gets its own value: a line has at most 9 bytes, below the step of
        // 16, and the highest value is 4 x 16 + 8 = 72. A single byte out of place therefore shows
        // in the comparison.
        for (int32_t line = 0; line < kLines; ++line)
            for (int32_t i = 0; i < sync; ++i) page[line * sync + i] = static_cast<uint8_t>(line * 16 + i);
        robin().SetPage(page);

        FlatbedScanSettings request = Request(c.bpp == 24 ? 3 : 1);
        request.length = 20;  // 5 lines at 300 dpi
        ASSERT_EQ(0, device().set_scanparam(&request));
        ASSERT_EQ(0, device().tell_scanner());
        orv::CImg* image = NewImage(c.width, kLines, c.bpp);
        ASSERT_NE(nullptr, image);
        ASSERT_EQ(0, device().backward_read(image)) << c.name;

        // Line k of the side is image line 4 - k; pixel p is pixel width - 1 - p.
        std::vector<uint8_t> expected(page.size());
        // For 24 bits and width 3, sync is 9. The last pixel of the last line starts at 4 x 9 + 2
        // x 3 = 42 and goes to byte 0; b is the same on both sides, which keeps the three bytes of
        // a pixel in order.
        for (int32_t k = 0; k < kLines; ++k)
            for (int32_t p = 0; p < c.width; ++p)
                for (int32_t b = 0; b < bytesPerPixel; ++b)
                    expected[(kLines - 1 - k) * sync + (c.width - 1 - p) * bytesPerPixel + b] =
                        page[k * sync + p * bytesPerPixel + b];
        // The lines are compared as lying sync bytes apart, 9 or 5, with no padding between them.
        EXPECT_EQ(ToHex(expected), ToHex(image->get_data(), expected.size())) << c.name;
        EXPECT_EQ(0, device().remaining_lines()) << c.name;
        image->Release();
    }
}

// No set_scanparam comes between the two tell_scanner calls. After scan_end the object makes the
// second record itself, at 150 dpi where the front had 300.
TEST_F(DeviceObject, TheBackSidePassAfterTheFrontSide) {
    struct Case {
        const char* name;
        int32_t spp;
        const char* backScanMode;
        uint8_t mode, bpp;
    } cases[] = {
        {"gray front, colour back", 1, nullptr, 4, 24},
        {"BackScanMode keeps the gray", 1, "1", 2, 8},
        {"colour front, colour back", 3, "1", 4, 24},
    };
    for (const Case& c : cases) {
        SetPfs("BackScanMode", c.backScanMode);
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        request.back = 1;
        ASSERT_EQ(0, StartPage(request)) << c.name;
        ASSERT_EQ(0, device().scan_start()) << c.name;
        ASSERT_EQ(0, device().scan_end()) << c.name;
        // Kept from the front pass, to show that the back pass does not choose a new read size.
        const int32_t readLine = device().read_line();
        // Drops the calls of the front side, which did send a gamma table, so the count below
        // covers the back side alone.
        robin().TakeCalls();
        ASSERT_EQ(0, device().tell_scanner()) << c.name;
        const std::vector<std::string> calls = robin().TakeCalls();
        EXPECT_EQ(0, RobinDoubleControl::Count(calls, "SetSecondGamma")) << c.name << ": the back side keeps the gamma";
        const orv::ScanParameter back = robin().ScanParameters().back();
        EXPECT_EQ(150, back.XRes) << c.name;
        EXPECT_EQ(150, back.YRes) << c.name;
        EXPECT_EQ(1, back.BackScanDirection) << c.name;
        EXPECT_EQ(1, back.BackScan) << c.name;
        EXPECT_EQ(c.mode, back.ScanMode) << c.name;
        EXPECT_EQ(c.bpp, back.BitsPerPixel) << c.name;
        EXPECT_EQ(150, device().remaining_lines()) << c.name << ": 1200 x 150 / 1200";
        EXPECT_EQ(300, device().scan_parameter().XRes) << c.name << ": the front record stays";
        EXPECT_EQ(readLine, device().read_line()) << c.name;
        SetPfs("BackScanMode", nullptr);
    }
}

TEST_F(DeviceObject, GammaGoesToChannelsOneToThreeForColourElseToChannelZero) {
    // trunc(pow(i / 65535, 1.1) x 65535) for i = 255, 32768, 65535
    const std::string table = " 65536 146 30573 65535";
    struct Case {
        int32_t spp;
        std::vector<std::string> sent;
    } cases[] = {
        {3, {"SetSecondGamma 1" + table, "SetSecondGamma 2" + table, "SetSecondGamma 3" + table}},
        {1, {"SetSecondGamma 0" + table}},
    };
    for (const Case& c : cases) {
        Connect();
        FlatbedScanSettings request = Request(c.spp);
        ASSERT_EQ(0, device().set_scanparam(&request));
        ASSERT_EQ(0, device().tell_scanner());
        // The list is compared as a whole, so the order of the channels counts, and so does a call
        // too many.
        std::vector<std::string> gamma;
        for (const std::string& call : robin().TakeCalls())
            if (call.rfind("SetSecondGamma", 0) == 0) gamma.push_back(call);
        EXPECT_EQ(c.sent, gamma) << c.spp;
    }
}

// ---------------------------------------------------------------------------
// Statuses and their codes

TEST_F(DeviceObject, TheStatusMapForEveryOperation) {
    // One image serves all the runs and is as high as the page: 1200 x 300 / 1200 = 300 lines.
    orv::CImg* image = NewImage(16, 300, 8);
    ASSERT_NE(nullptr, image);
    const FlatbedScanSettings gray = Request(1);
    // The page is prepared by set_scanparam alone; calibration and both reads run here without a
    // tell_scanner before them.
    auto prepared = [&](CFlatbedScanner& d) { d.set_scanparam(&gray); };
    struct Operation {
        const char* name;
        const char* failing;
        int defaultCode;
        std::function<int(CFlatbedScanner&)> run;
    };
    // Each entry pairs an operation with the one robin call that fails in it and the code for a
    // status outside the map. tell_scanner and calibration appear twice because each makes two
    // calls that can fail.
    const std::vector<Operation> operations = {
        {"tell_scanner, parameters", "SetScanParameter", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.tell_scanner(); }},
        {"tell_scanner, gamma", "SetSecondGamma", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.tell_scanner(); }},
        {"calibration, status", "GetCalibrationStatus", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.calibration(); }},
        {"calibration", "DoCalibration", isis::kCalibrationFailed,
         [&](CFlatbedScanner& d) { prepared(d); return d.calibration(); }},
        {"scan_start", "StartScanEx", isis::kDeviceParameterError, [&](CFlatbedScanner& d) { return d.scan_start(); }},
        {"read", "ReadScan", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.read(image); }},
        {"backward_read", "ReadScan", isis::kDeviceParameterError,
         [&](CFlatbedScanner& d) { prepared(d); return d.backward_read(image); }},
        {"button read", "ReadPushButton", isis::kLibraryLoadFailed,
         [&](CFlatbedScanner& d) {
             BUTTONINFO info{};
             return d.get_button_info(&info);
         }},
        {"unit start", "InitializeScanner", 251, [&](CFlatbedScanner& d) { return d.Init(kDeviceName, FALSE); }},
    };
    // Four statuses have a code of their own whichever call failed; 251 has none, so the
    // operation's default is expected. 0 can mark that case because it is what an operation
    // returns on success.
    struct Status {
        int status;
        int code;  // 0: the operation's default
    } statuses[] = {{179, isis::kLockSwitchOn}, {1, isis::kNoDevice}, {7, isis::kCalibrationFailed},
                    {155, isis::kDeviceNotAnswering}, {251, 0}};
    for (const Operation& op : operations) {
        for (const Status& s : statuses) {
            // Each of the 9 x 5 runs gets a new object, so no run starts from the state a failure
            // left behind.
            Connect();
            robin().Fail(op.failing);
            robin().SetStatus(s.status);
            EXPECT_EQ(s.code ? s.code : op.defaultCode, op.run(device())) << op.name << ", status " << s.status;
            // Cleared before the next Connect, whose Init calls InitializeScanner itself and has
            // to return 0.
            robin().Fail(op.failing, 0);
            robin().SetStatus(0);
        }
    }
    image->Release();
}

TEST_F(DeviceObject, TheBackSideParametersReportTheirOwnError) {
    Connect();
    FlatbedScanSettings request = Request();
    ASSERT_EQ(0, StartPage(request));
    // After the front side's scan_end the next tell_scanner sends the back-side record; the (2) in
    // the log text tells its error from that of the front.
    device().scan_end();
    robin().Fail("SetScanParameter");
    robin().SetStatus(179);
    orvtest::ProcessLog log;
    // Only text logged from here on is searched, so an earlier message cannot satisfy the check.
    const size_t mark = log.Size();
    EXPECT_EQ(isis::kLockSwitchOn, device().tell_scanner());
    EXPECT_NE(std::string::npos, log.TextSince(mark).find("m_lldctrl->SetScanParameter(2) error 179"));
}

}  // namespace
