// The emulated commands against a recording driver object: one table of CDBs
// with the exact sense bytes each leaves, and the paths a table row cannot show.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "CoreDoubles.h"
#include "ScannerInterface.h"

using wiahost::CScannerInterface;
using namespace wiahosttest;
namespace emu = orv::scsiemu;

namespace {

using Sense = std::array<uint8_t, 14>;

Sense Initial() { return {0xF0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0}; }
Sense Illegal(uint8_t code) { return {0xF0, 0, 0x05, 0, 0, 0, 0, 6, 0, 0, 0, 0, code, 0}; }
Sense ShortRead(uint32_t residue) {
    return {0xF0, 0, 0x20, uint8_t(residue >> 24), uint8_t(residue >> 16), uint8_t(residue >> 8), uint8_t(residue),
            6, 0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> Read10(uint32_t transfer, uint8_t type = 0) {
    return {0x28, 0, type, 0, 0, 0, uint8_t(transfer >> 16), uint8_t(transfer >> 8), uint8_t(transfer), 0};
}

// A SET WINDOW parameter list: header of eight bytes, then the descriptor.
std::vector<uint8_t> Window(uint16_t xres, uint16_t yres, int32_t x, int32_t y, int32_t width, int32_t length,
                            uint8_t composition = 2, uint8_t bpp = 8, size_t size = 48) {
    std::vector<uint8_t> w(size, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        if (at + 1 < size) w[at] = uint8_t(v >> 8), w[at + 1] = uint8_t(v);
    };
    auto put32 = [&](size_t at, int32_t v) {
        put16(at, uint16_t(uint32_t(v) >> 16));
        put16(at + 2, uint16_t(v));
    };
    put16(10, xres);
    put16(12, yres);
    put32(14, x);
    put32(18, y);
    put32(22, width);
    put32(26, length);
    if (size > 34) {
        w[31] = 128;
        w[32] = 4;
        w[33] = composition;
        w[34] = bpp;
    }
    return w;
}

std::vector<uint8_t> ModeData(uint16_t divisor, size_t size = 12) {
    std::vector<uint8_t> d(size, 0);
    if (size >= 10) d[8] = uint8_t(divisor >> 8), d[9] = uint8_t(divisor);
    return d;
}

enum class Dir { None, Out, In };

struct Case {
    const char* name;
    bool page;  // a SCAN first (a page of 4 lines of 10 bytes)
    Dir dir;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> data;  // Out: the parameters; In: only its size counts
    int result;
    Sense sense;
    bool page_after;
};

const Case kCases[] = {
    {"TEST UNIT READY", false, Dir::None, {0x00}, {}, emu::kGood, Initial(), false},
    {"OBJECT POSITION", false, Dir::None, {0x31}, {}, emu::kGood, Initial(), false},
    {"an opcode without data that is not listed", false, Dir::None, {0x1B}, {}, emu::kRefused, Initial(), false},
    {"READ(10) sent as data to the device", true, Dir::Out, Read10(2), std::vector<uint8_t>(2), emu::kRefused,
     Initial(), true},
    {"INQUIRY sent as data to the device", false, Dir::Out, {0x12}, std::vector<uint8_t>(2), emu::kRefused,
     Initial(), false},
    {"SCAN asking for data from the device", false, Dir::In, {0x1B}, std::vector<uint8_t>(2), emu::kRefused,
     Initial(), false},
    {"READ(10) of data type 1 with a page held", true, Dir::In, Read10(2, 1), std::vector<uint8_t>(2),
     emu::kCheckCondition, Illegal(0x24), true},
    {"READ(10) of length 0 without a page", false, Dir::In, Read10(0), {}, emu::kCheckCondition, Illegal(0x2C),
     false},
    {"READ(10) of length 0 with a page", true, Dir::In, Read10(0), {}, emu::kGood, Initial(), true},
    {"READ(10) of an odd length", true, Dir::In, Read10(3), std::vector<uint8_t>(3), emu::kCheckCondition,
     Illegal(0x26), true},
    {"READ(10) longer than the buffer handed in", true, Dir::In, Read10(20), std::vector<uint8_t>(10),
     emu::kCheckCondition, Illegal(0x24), true},
    {"READ(10) exactly to the page's end", true, Dir::In, Read10(40), std::vector<uint8_t>(40), emu::kGood,
     Initial(), true},
    {"READ(10) past the page's end", true, Dir::In, Read10(50), std::vector<uint8_t>(50), emu::kCheckCondition,
     ShortRead(10), false},
    {"MODE SELECT with 1/1200 inch", false, Dir::Out, {0x15}, ModeData(1200), emu::kGood, Initial(), false},
    {"MODE SELECT with 1/600 inch", false, Dir::Out, {0x15}, ModeData(600), emu::kCheckCondition, Illegal(0x26),
     false},
    {"MODE SELECT with a list of 9 bytes", false, Dir::Out, {0x15}, ModeData(1200, 9), emu::kCheckCondition,
     Illegal(0x26), false},
    {"SET WINDOW at 250 dpi", false, Dir::Out, {0x24}, Window(250, 300, 0, 0, 1200, 1200), emu::kCheckCondition,
     Illegal(0x26), false},
    {"SET WINDOW with a negative width", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, -1, 1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW with a negative length", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, 1, -1200),
     emu::kCheckCondition, Illegal(0x26), false},
    {"SET WINDOW at 240 dpi left of the glass", false, Dir::Out, {0x24}, Window(240, 240, -100, 0, 1200, 1200),
     emu::kGood, Initial(), false},
    {"SET WINDOW at 1200 by 100 dpi", false, Dir::Out, {0x24}, Window(1200, 100, 0, 0, 1200, 1200), emu::kGood,
     Initial(), false},
    {"SET WINDOW with a list of 34 bytes", false, Dir::Out, {0x24}, Window(300, 300, 0, 0, 1200, 1200, 2, 8, 34),
     emu::kCheckCondition, Illegal(0x26), false},
    {"0xD6 asking for 0x20 without bit 0x10", false, Dir::Out, {0xD6, 0, 0, 0, 0x20, 0, 0x00}, {},
     emu::kCheckCondition, Illegal(0x26), false},
    {"0xD6 asking for 0x20 with bit 0x10", false, Dir::Out, {0xD6, 0, 0, 0, 0x20, 0, 0x10}, {}, emu::kGood,
     Initial(), false},
    {"0xD6 asking for something else", false, Dir::Out, {0xD6, 0, 0, 0, 0x21, 0, 0}, {}, emu::kGood, Initial(),
     false},
};

class Emulation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_if.LoadResource("\\\\.\\USBSCAN0")); }
    Sense SenseNow() {
        Sense s{};
        m_if.GetSense(s.data(), 14);
        return s;
    }
    std::vector<uint8_t> Cdb(std::vector<uint8_t> bytes) {
        bytes.resize(16, 0);
        return bytes;
    }

    FakeLoader m_loader;
    CScannerInterface m_if{m_loader};
};

TEST_F(Emulation, EachCommandOfTheTableAnswersWithItsResultAndSense) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CScannerInterface emulation(m_loader);
        ASSERT_TRUE(emulation.LoadResource("port"));
        const std::vector<uint8_t> scan = Cdb({0x1B});
        if (c.page) ASSERT_EQ(emu::kGood, emulation.ExecOut(scan.data(), nullptr, 0));
        const std::vector<uint8_t> cdb = Cdb(c.cdb);
        std::vector<uint8_t> data = c.data;
        int result = 0;
        switch (c.dir) {
        case Dir::None: result = emulation.ExecNone(cdb.data(), 6); break;
        case Dir::Out: result = emulation.ExecOut(cdb.data(), data.data(), uint32_t(data.size())); break;
        case Dir::In: result = emulation.ExecIn(cdb.data(), data.data(), uint32_t(data.size())); break;
        }
        EXPECT_EQ(c.result, result);
        Sense s{};
        emulation.GetSense(s.data(), 14);
        EXPECT_EQ(c.sense, s);
        EXPECT_EQ(c.page_after, emulation.page_held());
    }
}

TEST_F(Emulation, ReadHandsOutThePageInPiecesAndTheShortReadGivesItsResidue) {
    const auto scan = Cdb({0x1B});
    ASSERT_EQ(emu::kGood, m_if.ExecOut(scan.data(), nullptr, 0));
    std::vector<uint8_t> got, piece(16, 0xEE);
    const auto read16 = Cdb(Read10(16));
    ASSERT_EQ(emu::kGood, m_if.ExecIn(read16.data(), piece.data(), 16));
    got.insert(got.end(), piece.begin(), piece.end());
    ASSERT_EQ(emu::kGood, m_if.ExecIn(read16.data(), piece.data(), 16));
    got.insert(got.end(), piece.begin(), piece.end());
    std::fill(piece.begin(), piece.end(), 0xEE);
    EXPECT_EQ(emu::kCheckCondition, m_if.ExecIn(read16.data(), piece.data(), 16));
    got.insert(got.end(), piece.begin(), piece.begin() + 8);
    EXPECT_EQ(ShortRead(8), SenseNow());
    EXPECT_EQ(0xEE, piece[8]) << "nothing beyond the page's end is written";
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(uint8_t(i), got[i]) << "byte " << i;
    EXPECT_EQ(0, m_loader.record.pages_alive) << "the short READ releases the page";

    // Every further READ is a sequence error until the next SCAN.
    EXPECT_EQ(emu::kCheckCondition, m_if.ExecIn(read16.data(), piece.data(), 16));
    EXPECT_EQ(Illegal(0x2C), SenseNow());
}

TEST_F(Emulation, AReadThatEndsExactlyKeepsThePageAndTheNextGetsItsWholeLengthAsResidue) {
    const auto scan = Cdb({0x1B});
    ASSERT_EQ(emu::kGood, m_if.ExecOut(scan.data(), nullptr, 0));
    std::vector<uint8_t> buffer(40);
    const auto read40 = Cdb(Read10(40));
    ASSERT_EQ(emu::kGood, m_if.ExecIn(read40.data(), buffer.data(), 40));
    EXPECT_TRUE(m_if.page_held());
    const auto read6 = Cdb(Read10(6));
    EXPECT_EQ(emu::kCheckCondition, m_if.ExecIn(read6.data(), buffer.data(), 6));
    EXPECT_EQ(ShortRead(6), SenseNow());
}

TEST_F(Emulation, RequestSenseGivesTheLastSenseOnceThenItsInitialForm) {
    const auto read = Cdb(Read10(2));
    uint8_t dummy[2];
    ASSERT_EQ(emu::kCheckCondition, m_if.ExecIn(read.data(), dummy, 2));
    const auto sense = Cdb({0x03, 0, 0, 0, 18});
    std::vector<uint8_t> out(18, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(sense.data(), out.data(), 18));
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x2C, 0, 0xAA, 0xAA, 0xAA, 0xAA}), out);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(sense.data(), out.data(), 8));
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 0, 0, 0, 0, 0, 6}), std::vector<uint8_t>(out.begin(), out.begin() + 8));
}

TEST_F(Emulation, InquiryStandardDataIsCutToTheAllocationLength) {
    const auto inquiry = Cdb({0x12, 0, 0, 0, 36});
    std::vector<uint8_t> out(64, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(inquiry.data(), out.data(), 36));
    const uint8_t expected[36] = {6,   0,   2,   2,   59,  0,   0,   0x10, 'N', 'O', 'R', 'V',
                                  'I', ' ', ' ', ' ', 'P', 'L', 'T', '4', '7', '0', 0,   0,
                                  0,   0,   0,   0,   0,   0,   0,   0,   ' ', ' ', ' ', ' '};
    EXPECT_EQ(0, std::memcmp(expected, out.data(), 36));
    EXPECT_EQ(0xAA, out[36]);
}

TEST_F(Emulation, InquiryPageF0CarriesTheGlassSizeFromTheDriverObject) {
    m_loader.driver.max_width = 0x00012345;
    m_loader.driver.max_length = 0x00067890;
    const auto inquiry = Cdb({0x12, 1, 0xF0, 0, 64});
    std::vector<uint8_t> out(64, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(inquiry.data(), out.data(), 64));
    std::vector<uint8_t> expected(64, 0);
    const uint8_t head[] = {6, 0xF0, 2, 0, 43, 0x04, 0xB0, 0x04, 0xB0, 0, 0x02, 0x58, 0x02, 0x58, 0, 100, 0, 100};
    std::memcpy(expected.data(), head, sizeof head);
    const uint8_t size[] = {0, 1, 0x23, 0x45, 0, 6, 0x78, 0x90};
    std::memcpy(&expected[20], size, 8);
    std::memcpy(&expected[40], size, 8);
    EXPECT_EQ(expected, out);
}

TEST_F(Emulation, SetWindowHandsTheDriverObjectItsRecord) {
    struct Row {
        uint8_t composition, bpp;
        int32_t expected_bpp;
    };
    const Row rows[] = {{2, 1, 8}, {5, 8, 24}, {0, 1, 1}, {3, 8, 8}};
    for (const Row& r : rows) {
        std::vector<uint8_t> w = Window(300, 600, -12, 34, 2400, 3600, r.composition, r.bpp);
        w[31] = 200;
        w[32] = 7;
        const auto cdb = Cdb({0x24});
        ASSERT_EQ(emu::kGood, m_if.ExecOut(cdb.data(), w.data(), uint32_t(w.size())));
        const orv::ORVWIASCANPARAM& p = m_loader.record.params.back();
        const int32_t expected[10] = {40, 2400, 3600, -12, 34, 300, 600, r.expected_bpp, 200, 7};
        EXPECT_EQ(0, std::memcmp(expected, &p, sizeof expected)) << "composition " << int(r.composition);
    }
}

TEST_F(Emulation, TheDriverObjectsRefusalsAnswerWithoutSense) {
    m_loader.driver.set_result = static_cast<int32_t>(0x80070057);
    const auto window = Cdb({0x24});
    std::vector<uint8_t> w = Window(300, 300, 0, 0, 1200, 1200);
    EXPECT_EQ(emu::kRefused, m_if.ExecOut(window.data(), w.data(), uint32_t(w.size())));
    m_loader.driver.scan_result = static_cast<int32_t>(0x80004005);
    const auto scan = Cdb({0x1B});
    EXPECT_EQ(emu::kRefused, m_if.ExecOut(scan.data(), nullptr, 0));
    EXPECT_FALSE(m_if.page_held());
    EXPECT_EQ(Initial(), SenseNow());
}

TEST_F(Emulation, UnloadReleasesThePageBeforeTheDriverObject) {
    const auto scan = Cdb({0x1B});
    ASSERT_EQ(emu::kGood, m_if.ExecOut(scan.data(), nullptr, 0));
    ASSERT_EQ(1, m_loader.record.pages_alive);
    m_if.UnloadResource();
    EXPECT_EQ(0, m_loader.record.pages_alive);
    EXPECT_EQ(1, m_loader.record.unloads);
    EXPECT_FALSE(m_if.loaded());
    m_loader.fail = true;
    EXPECT_FALSE(m_if.LoadResource("again"));
}

}  // namespace
