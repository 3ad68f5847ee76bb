// The emulated commands against a recording driver object: the table of CDBs
// with the exact sense bytes each leaves (CdbCases.h, also run through
// xb360host.exe), and the paths a table row cannot show.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "CdbCases.h"
#include "CoreDoubles.h"
#include "ScannerInterface.h"

using wiahost::CScannerInterface;
using namespace wiahosttest;
namespace emu = orv::scsiemu;

namespace {

using namespace cdbcases;

// Sends SCSI command blocks straight to CScannerInterface, whose driver object comes from a fake
// loader, and checks what each leaves: the result code, the 14 sense bytes and whether a page is
// still held. A SCAN (0x1B) takes a page from the driver object, READs consume it in order, and a
// READ that runs past its end releases it. The sense of a failed command stays until it is
// fetched, so the order of calls inside a test matters. Each test starts with a loaded interface
// and its own loader, whose record shows what the driver object was asked to do.
class Emulation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_if.LoadResource("\\\\.\\USBSCAN0")); }
    Sense SenseNow() {
        Sense s{};
        m_if.GetSense(s.data(), 14);
        return s;
    }
    // Pads with zeros to 16 bytes, so a test writes only the bytes that matter: {0x1B} becomes
    // 0x1B and fifteen zeros.
    std::vector<uint8_t> Cdb(std::vector<uint8_t> bytes) {
        bytes.resize(16, 0);
        return bytes;
    }

    // Must stay above m_if, which is constructed from it: members are built in this order and
    // destroyed in reverse.
    FakeLoader m_loader;
    CScannerInterface m_if{m_loader};
};

TEST_F(Emulation, EachCommandOfTheTableAnswersWithItsResultAndSense) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new interface for each row, so that no page or sense of one row reaches the next.
        CScannerInterface emulation(m_loader);
        ASSERT_TRUE(emulation.LoadResource("port"));
        const std::vector<uint8_t> scan = Cdb({0x1B});
        if (c.page) {
            ASSERT_EQ(emu::kGood, emulation.ExecOut(scan.data(), nullptr, 0));
        }
        const std::vector<uint8_t> cdb = Cdb(c.cdb);
        // A copy, because the table is const and ExecIn writes into its buffer. For an In row the
        // size of the data is also the length of the transfer.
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
    // The fake's page is 40 bytes that count up from 0: two READs take 16 each, the third finds 8
    // and reports a residue of 16 - 8 = 8.
    std::vector<uint8_t> got, piece(16, 0xEE);
    const auto read16 = Cdb(Read10(16));
    ASSERT_EQ(emu::kGood, m_if.ExecIn(read16.data(), piece.data(), 16));
    got.insert(got.end(), piece.begin(), piece.end());
    ASSERT_EQ(emu::kGood, m_if.ExecIn(read16.data(), piece.data(), 16));
    got.insert(got.end(), piece.begin(), piece.end());
    // Without this refill piece[8] would still hold 24 from the second READ, and the check for
    // untouched bytes would mean nothing.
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
    // All 40 bytes are gone, but nothing was short, so the page stays held with 0 bytes left. The
    // next READ of 6 gets none of them, which makes its residue 6 - 0 = 6.
    EXPECT_TRUE(m_if.page_held());
    const auto read6 = Cdb(Read10(6));
    EXPECT_EQ(emu::kCheckCondition, m_if.ExecIn(read6.data(), buffer.data(), 6));
    EXPECT_EQ(ShortRead(6), SenseNow());
}

TEST_F(Emulation, RequestSenseGivesTheLastSenseOnceThenItsInitialForm) {
    const auto read = Cdb(Read10(2));
    uint8_t dummy[2];
    // A READ without a SCAN is the quickest way to a known sense.
    ASSERT_EQ(emu::kCheckCondition, m_if.ExecIn(read.data(), dummy, 2));
    const auto sense = Cdb({0x03, 0, 0, 0, 18});
    std::vector<uint8_t> out(18, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(sense.data(), out.data(), 18));
    // Only 14 bytes are delivered although 18 were asked for; the four 0xAA at the end show that
    // the rest of the buffer is left alone.
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0x2C, 0, 0xAA, 0xAA, 0xAA, 0xAA}), out);
    // The CDB still asks for 18 bytes but the buffer passed is 8, so the shorter of the two limits
    // the copy. The sense key in byte 2 is now 0, because the first fetch used the sense up.
    ASSERT_EQ(emu::kGood, m_if.ExecIn(sense.data(), out.data(), 8));
    EXPECT_EQ(std::vector<uint8_t>({0xF0, 0, 0, 0, 0, 0, 0, 6}), std::vector<uint8_t>(out.begin(), out.begin() + 8));
}

TEST_F(Emulation, InquiryStandardDataIsCutToTheAllocationLength) {
    const auto inquiry = Cdb({0x12, 0, 0, 0, 36});
    std::vector<uint8_t> out(64, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(inquiry.data(), out.data(), 36));
    // Byte 4 announces 59 further bytes, 64 in all, although 36 were asked for: the cut does not
    // change the announced length.
    const uint8_t expected[36] = {6,   0,   2,   2,   59,  0,   0,   0x10, 'N', 'O', 'R', 'V',
                                  'I', ' ', ' ', ' ', 'P', 'L', 'T', '4', '7', '0', 0,   0,
                                  0,   0,   0,   0,   0,   0,   0,   0,   ' ', ' ', ' ', ' '};
    EXPECT_EQ(0, std::memcmp(expected, out.data(), 36));
    EXPECT_EQ(0xAA, out[36]);
}

TEST_F(Emulation, InquiryPageF0CarriesTheGlassSizeFromTheDriverObject) {
    // Different digits in every place make a wrong byte order visible: 0x00012345 must go out as
    // 00 01 23 45.
    m_loader.driver.max_width = 0x00012345;
    m_loader.driver.max_length = 0x00067890;
    const auto inquiry = Cdb({0x12, 1, 0xF0, 0, 64});
    std::vector<uint8_t> out(64, 0xAA);
    ASSERT_EQ(emu::kGood, m_if.ExecIn(inquiry.data(), out.data(), 64));
    std::vector<uint8_t> expected(64, 0);
    const uint8_t head[] = {6, 0xF0, 2, 0, 43, 0x04, 0xB0, 0x04, 0xB0, 0, 0x02, 0x58, 0x02, 0x58, 0, 100, 0, 100};
    std::memcpy(expected.data(), head, sizeof head);
    const uint8_t size[] = {0, 1, 0x23, 0x45, 0, 6, 0x78, 0x90};
    // The size stands twice, at bytes 20 and 40. Everything not set here must be written as zero,
    // since the output buffer began as 0xAA.
    std::memcpy(&expected[20], size, 8);
    std::memcpy(&expected[40], size, 8);
    EXPECT_EQ(expected, out);
}

TEST_F(Emulation, SetWindowHandsTheDriverObjectItsRecord) {
    struct Row {
        uint8_t composition, bpp;
        int32_t expected_bpp;
    };
    // The composition decides the depth handed on, not the window's own value: composition 2 with
    // 1 bit gives 8, and composition 5 with 8 bits gives 24.
    const Row rows[] = {{2, 1, 8}, {5, 8, 24}, {0, 1, 1}, {3, 8, 8}};
    for (const Row& r : rows) {
        std::vector<uint8_t> w = Window(300, 600, 12, 34, 2400, 3600, r.composition, r.bpp);
        w[31] = 200;
        w[32] = 7;
        const auto cdb = Cdb({0x24});
        ASSERT_EQ(emu::kGood, m_if.ExecOut(cdb.data(), w.data(), uint32_t(w.size())));
        const orv::ORVWIASCANPARAM& p = m_loader.record.params.back();
        // The record begins with its own size, ten 32-bit fields or 40 bytes. Size and position
        // come before the resolution, the reverse of the order in which Window takes them.
        const int32_t expected[10] = {40, 2400, 3600, 12, 34, 300, 600, r.expected_bpp, 200, 7};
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
    // A refusal is a result of its own beside the check condition, and the sense must stay in its
    // initial form after both of them.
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
    // The interface can be asked to load again after an unload; a loader that fails makes it
    // return false.
    m_loader.fail = true;
    EXPECT_FALSE(m_if.LoadResource("again"));
}

}  // namespace
