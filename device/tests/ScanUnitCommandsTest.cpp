// The unit's other commands through the installed driver's exports, beside
// or between scans: the button cache, flash access, shading calibration, raw
// data and background raster, and the checks made before the unit is asked.
#include "ScanOnUnit.h"

using namespace kestreltest;

TEST_F(ScanOnUnit, ButtonPressedDuringAScanIsAnsweredFromTheCache) {
    unit().pressButton(2);
    Start(Param(2, 8, 300, 800, 8));
    std::vector<uint8_t> buffer(8 * 800);
    ASSERT_EQ(1, k().ReadScan(0, buffer.data(), static_cast<uint32_t>(buffer.size())));
    const size_t polls = Count(unit().commandLog(), op::kRead10, 0xA1);
    EXPECT_EQ(1u, polls);
    orv::ButtonStatus status{};
    ASSERT_EQ(1, k().ReadPushButton(&status));
    EXPECT_EQ(orv::kButtonPressedBit, status.Pressed & orv::kButtonPressedBit);
    EXPECT_EQ(2, status.ButtonNumber);
    EXPECT_EQ(polls, Count(unit().commandLog(), op::kRead10, 0xA1));  // no command of its own
    EXPECT_EQ(1, k().StopScan());
    // Outside a scan it asks the unit.
    ASSERT_EQ(1, k().ReadPushButton(&status));
    EXPECT_EQ(polls + 1, Count(unit().commandLog(), op::kRead10, 0xA1));
}

TEST_F(ScanOnUnit, FlashIsWrittenInPiecesOrWholeAndReadWithinTheCallersSize) {
    Bytes image(0x90000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 251);
    ASSERT_EQ(1, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 1));
    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(18u, sends.size());
    for (const CommandRecord& r : sends) {
        EXPECT_EQ(0x86, r.dataType());
        EXPECT_EQ(1u, r.qualifier());
        EXPECT_EQ(0x8000u, r.dataLength);
    }
    EXPECT_EQ(image, unit().firmware());

    // The whole image in one SEND: the unit stores only an image of its own format that fits its flash.
    unit().clearCommandLog();
    const Bytes wholeImage = plt470sim::buildFirmwareImage("1.06", 0x7F000);
    ASSERT_EQ(1, k().WriteFlashRAMData(wholeImage.data(), static_cast<uint32_t>(wholeImage.size()), 0xFF));
    sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(2u, sends[0].qualifier());
    EXPECT_EQ(wholeImage.size(), sends[0].dataLength);
    EXPECT_EQ(wholeImage, unit().storedFirmware());

    orv::FlashInfo info{};
    ASSERT_EQ(1, k().ReadFlashRAMInfo(&info));
    EXPECT_EQ(2592u * 2 * 3, info.Field[orv::kFlashInfoSizeField]);
    EXPECT_EQ(orv::kFlashInfoDriverBit, info.Flags & orv::kFlashInfoDriverBit);
    std::vector<uint8_t> whole(info.Field[orv::kFlashInfoSizeField]);
    ASSERT_EQ(1, k().ReadFlashRAMData(whole.data(), static_cast<uint32_t>(whole.size()), 3));
    std::vector<uint8_t> part(100 + 64, kUntouched);
    ASSERT_EQ(1, k().ReadFlashRAMData(part.data(), 100, 3));
    EXPECT_EQ(0, std::memcmp(whole.data(), part.data(), 100));
    for (size_t i = 100; i < part.size(); ++i) ASSERT_EQ(kUntouched, part[i]) << i;
}

TEST_F(ScanOnUnit, ShadingCalibrationSendsTheSetupAndThePositionChange) {
    uint8_t block[33] = {};
    block[0] = 0x58;  // 600, host order
    block[1] = 0x02;
    block[2] = 1;
    block[16] = 9;
    int32_t position = 0x012345;
    std::memcpy(block + 8, &position, 4);
    ASSERT_EQ(1, k().SendRawDataControl(block));
    ASSERT_EQ(1, k().ShadingCalibration(0x104));
    position = 0x012345 - 0x20000;  // negative change next time
    std::memcpy(block + 8, &position, 4);
    ASSERT_EQ(1, k().SendRawDataControl(block));
    ASSERT_EQ(1, k().ShadingCalibration(0));
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(4u, sends.size());
    EXPECT_EQ(0x93, sends[0].dataType());
    EXPECT_EQ("02 58 01 00 00 00 00 00 09 04 00 00 00 00 00 00", ToHex(sends[0].data));
    EXPECT_EQ(0x88, sends[1].dataType());
    EXPECT_EQ("00 00 00 00 01 23 45 00 00 00", ToHex(sends[1].data));
    EXPECT_EQ("00 00 00 00 82 00 00 00 00 00", ToHex(sends[3].data));
}

TEST_F(ScanOnUnit, RawDataInfoGivesTheValidAreaAndTheBrightLevels) {
    orv::RawDataInfo info{};
    info.Flags = 4;
    ASSERT_EQ(1, k().GetRawDataInfo(&info));
    EXPECT_EQ(5400, info.Entry[0]);
    EXPECT_EQ(100, info.Entry[1]);
    EXPECT_EQ(5200, info.Entry[2]);
    const auto setup = unit().commandLog(op::kSend10).at(0);
    EXPECT_EQ("02 58 01 01 01 20 20 20 04 00 00 00 00 00 00 00", ToHex(setup.data));

    // The unit's raw line: sample x reads 180 + x mod 50. Over the pixels
    // 600 .. 4799 of 4 lines each level 180 .. 229 is counted 4 x 84 = 336
    // times; the brightest 10 % is 4200 / 100 x 1000 x 4 / 100 = 1680 samples,
    // passed at level 224 by 2016: 22400 + (2016 - 1680) x 100 / 336.
    // The window 100 .. 200 holds twice 180 .. 229: its mean is 204.50.
    orv::RawDataInfo levels{};
    levels.Flags = 1;           // one channel
    levels.Entry[0] = 9000;     // the brightest 10 %
    levels.Entry[6] = 100;      // a window: its mean level
    levels.Entry[7] = 200;
    ASSERT_EQ(1, k().GetRawDataInfo(&levels));
    EXPECT_EQ(22500, levels.Entry[0]);
    EXPECT_EQ(20450, levels.Entry[6]);
    EXPECT_EQ(4u, Count(unit().commandLog(), op::kRead10, 0x9A));  // four raw lines by default
}

TEST_F(ScanOnUnit, RawDataTooLargeToHoldIsRefusedBeforeAnyLineIsRead) {
    // 3 x 65535 x 21846 bytes is 52034 past 4 GiB: counted in 32 bits it would be a small buffer.
    unit().configure([](plt470sim::UnitConfig& c) { c.rawLinePixels = 65535; });
    orv::RawDataInfo info{};
    info.Entry[0] = 9000;
    info.Entry[1] = 21846;
    EXPECT_EQ(0, k().GetRawDataInfo(&info));
    EXPECT_EQ(152, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kRead10, 0x9A));
}

TEST_F(ScanOnUnit, SixteenBitCountsThatWouldWrapAreRefusedBeforeTheWindow) {
    // 50000 pixels at 700 dpi would be 85720 at 1200 dpi: more than the record holds.
    auto p = Param(2, 8, 700, 50000, 100);
    EXPECT_EQ(0, k().SetScanParameter(&p));
    EXPECT_EQ(2005, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kSetWindow));
    auto lines = Param(2, 8, 300, 800, 40000);
    lines.YRes = 200;  // 60000 lines at 300 dpi still fit: the window goes to the unit
    k().SetScanParameter(&lines);  // (which refuses it: it reaches far past the glass)
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kSetWindow));
    lines = Param(2, 8, 300, 800, 50000);
    lines.YRes = 200;  // 75000 do not
    EXPECT_EQ(0, k().SetScanParameter(&lines));
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kSetWindow));
}

TEST_F(ScanOnUnit, GammaTablesShorterThanTheUnitsAreRefusedNotReadPastTheirEnd) {
    // The caller's table ends at a page the process may not read.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    uint8_t* pages = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old));
    uint16_t* table = reinterpret_cast<uint16_t*>(pages + system.dwPageSize - 100);
    for (int i = 0; i < 50; ++i) table[i] = static_cast<uint16_t>(i * 1000);
    EXPECT_EQ(0, k().SetGamma16BitTable(table, 1, 100));
    EXPECT_EQ(2005, k().StatusEx());
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
    uint16_t whole[256];
    for (int i = 0; i < 256; ++i) whole[i] = static_cast<uint16_t>(i * 257);
    EXPECT_EQ(1, k().SetGamma16BitTable(whole, 1, 512));
    EXPECT_EQ(1u, unit().commandLog(op::kSend10).size());
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(ScanOnUnit, FlashBlockModeIsKeptWhole) {
    Bytes image(0x9000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i);
    // 0x1FF is a mode of pieces, not 0xFF (the whole image in one send).
    ASSERT_EQ(1, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 0x1FF));
    auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(2u, sends.size());
    for (const CommandRecord& r : sends) EXPECT_EQ(0x1FFu, r.qualifier());
    // A mode beyond the 16-bit qualifier is refused, not cut down to one.
    unit().clearCommandLog();
    EXPECT_EQ(0, k().WriteFlashRAMData(image.data(), static_cast<uint32_t>(image.size()), 0x100FF));
    EXPECT_TRUE(unit().commandLog(op::kSend10).empty());
}

TEST_F(ScanOnUnit, BackgroundRasterNeedsRoomForItsLinesAndReadsTheLid) {
    auto p = Param(4, 24, 300, 800, 8);
    ASSERT_EQ(1, k().SetScanParameter(&p));
    std::vector<uint8_t> buffer(3 * 800);
    EXPECT_EQ(0, k().GetBackgroundRaster(buffer.data(), 3 * 800 - 1));
    EXPECT_EQ(151, k().StatusEx());
    EXPECT_EQ(0u, Count(unit().commandLog(), op::kRead10, 0x9B));
    ASSERT_EQ(1, k().GetBackgroundRaster(buffer.data(), 3 * 800));
    EXPECT_EQ(1u, Count(unit().commandLog(), op::kRead10, 0x9B));
    EXPECT_EQ(72, buffer[0]);
}
