// The kit's parts that need no runtime: the scan queue and the choice objects.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KitCapabilities.h"
#include "SDKChoice.h"
#include "SDKDriverBaseC.h"
#include "SDKMsg.h"
#include "StockTags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::kit;

// The kit's PixMain needs a factory; these tests never call it.
SDKDriverBaseC* NewSDKDriver() { return nullptr; }

namespace {
// buf ends with this call, so the message has to stand on its own afterwards. The fill value is of
// no account, as the queue tests compare counts, types and order.
SDKMsgC* Data(uint32_t bytes) {
    std::vector<uint8_t> buf(bytes, 0x5A);
    return SDKMsgDataC::Create(buf.data(), bytes);
}
}  // namespace

// The first 600 bytes fit under 1000, and the second 600 would make 1200, so the writer thread has
// to wait. Taking the first piece leaves 0 queued bytes, and 0 + 600 fits again. The two messages
// counted at the end are the tag and the second piece.
TEST(ScanQueue, DataBeyondTheByteLimitWaitsUntilTheReaderTakesSome) {
    SDKMaxByteQueueC queue(1000);
    ASSERT_EQ(queue.PutBuffer(Data(600)), 0);
    ASSERT_EQ(queue.PutBuffer(new SDKMsgTagLongC(256, 64)), 0);  // tags never wait
    // Atomic because the test thread reads it while the writer may still be running.
    std::atomic<bool> put{false};
    std::thread writer([&] {
        EXPECT_EQ(queue.PutBuffer(Data(600)), 0);
        put = true;
    });
    // Gives the writer time to reach its wait. A slow start cannot fail the check below, as put is
    // then still false; it would just prove less.
    Sleep(300);
    EXPECT_FALSE(put.load()) << "1200 queued bytes would pass the 1000-byte limit";
    EXPECT_EQ(queue.QueuedBytes(), 600u);
    SDKMsgC* first = queue.GetBuffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Type(), kMsgData);
    // A message taken from the queue belongs to the reader, who ends it with Destroy.
    first->Destroy();
    // The join has to come after GetBuffer: the writer waits for room that the reader alone makes,
    // so joining first would hang.
    writer.join();
    EXPECT_TRUE(put.load());
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue.QueuedBytes(), 600u);
}

// An empty queue takes a piece whatever its size. If it did not, 5000 bytes against a limit of 100
// would wait for room that no reader could ever make. There is no second thread here, so a put
// that waited would hang the test.
TEST(ScanQueue, APieceLargerThanTheLimitFitsAnEmptyQueue) {
    SDKMaxByteQueueC queue(100);
    EXPECT_EQ(queue.PutBuffer(Data(5000)), 0);
    EXPECT_EQ(queue.QueuedBytes(), 5000u);
}

// With 100 of 100 bytes queued, even 10 more have to wait, and no reader comes to take any. The
// abort is thus the one thing that can end the put.
TEST(ScanQueue, AbortReleasesAWaitingWriterWithCancelled) {
    SDKMaxByteQueueC queue(100);
    ASSERT_EQ(queue.PutBuffer(Data(100)), 0);
    // Starts at 1 because 0 is what a successful put returns. It needs no atomic: the test reads
    // it after the join.
    int result = 1;
    std::thread writer([&] { result = queue.PutBuffer(Data(10)); });
    Sleep(100);
    queue.Abort(true);
    writer.join();
    EXPECT_EQ(result, isis::kCancelled);
    // The 100-byte piece was put before the abort, yet a reader gets null rather than that piece.
    EXPECT_EQ(queue.GetBuffer(0), nullptr) << "an aborted queue hands out nothing";
}

// Readers wait only for puts and the writer only for gets: with one event
// for both, the writer waiting for room took the signal of its own put and
// the reader slept on. Every piece here makes the writer wait for room, and
// every wait ends by its event alone (a lost one would run out the bound).
TEST(ScanQueue, AReaderAndAWriterAtTheByteLimitLoseNoWakeUp) {
    // Two pieces of 600 exceed 1000, so at most one is queued at a time and each of the 300 needs
    // a wake-up in both directions.
    constexpr int kPieces = 300;
    SDKMaxByteQueueC queue(1000);
    std::thread writer([&] {
        for (int i = 0; i < kPieces; ++i) EXPECT_EQ(queue.PutBuffer(Data(600)), 0);
        // Marks the end for the reader, which leaves its loop on this message and does not count
        // it as a piece.
        EXPECT_EQ(queue.PutBuffer(new SDKMsgSignalC(kMsgEndOfData)), 0);
    });
    int pieces = 0;
    for (;;) {
        // PeekType waits up to ten seconds and reports the type without removing the message. This
        // thread is the sole reader, so the message is still there for the GetBuffer(0) that
        // follows. A wait that runs out gives -1 and fails the check with the number of pieces
        // read so far.
        const int kind = queue.PeekType(10000);
        ASSERT_GE(kind, 0) << "no wake-up after piece " << pieces;
        SDKMsgC* m = queue.GetBuffer(0);
        ASSERT_NE(m, nullptr);
        m->Destroy();
        // The type was stored by the peek, so the loop can decide after the message has been
        // destroyed.
        if (kind == kMsgEndOfData) break;
        ++pieces;
    }
    writer.join();
    EXPECT_EQ(pieces, kPieces);
}

// Waits without a bound end on an abort; bounded ones on their bound.
TEST(ScanQueue, ReadersWaitUntilAbortOrTheirBound) {
    SDKMaxByteQueueC queue;
    EXPECT_EQ(queue.PeekType(50), -1);
    EXPECT_EQ(queue.GetBuffer(50), nullptr);
    // Both start values differ from the expected -1 and null, so the checks at the end prove that
    // each thread stored a result. The made-up pointer is compared but never followed.
    int kind = 0;
    SDKMsgC* got = reinterpret_cast<SDKMsgC*>(1);
    // Two threads wait without a bound on the same empty queue, one in each kind of wait. The one
    // abort has to release both, or one of the joins below would hang.
    std::thread peeker([&] { kind = queue.PeekType(INFINITE); });
    std::thread getter([&] { got = queue.GetBuffer(INFINITE); });
    Sleep(100);
    queue.Abort(true);
    peeker.join();
    getter.join();
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(got, nullptr);
}

TEST(ScanQueue, KeepsOrderAndReportsEmpty) {
    SDKMaxByteQueueC queue;
    EXPECT_TRUE(queue.IsEmpty());
    queue.PutBuffer(new SDKMsgTagLongC(258, 8));
    queue.PutBuffer(new SDKMsgEndorserDataStartC());
    queue.PutBuffer(Data(3));
    EXPECT_FALSE(queue.IsEmpty());
    // The peek leaves the head in place: the walk below still finds three messages.
    EXPECT_EQ(queue.PeekType(0), kMsgTagLong);
    // The ISIS core walks the list read-only by the shared layout.
    int kinds[3] = {};
    int n = 0;
    // Follows the links from the oldest message to the newest. It takes no lock, which is fine
    // here because no other thread uses the queue, and kinds has room for just the three messages
    // put above.
    for (SDKMsgC* m = queue.m_pHead; m; m = m->m_pNext) kinds[n++] = m->Type();
    EXPECT_EQ(n, 3);
    EXPECT_EQ(kinds[1], kMsgEndorserDataStart);
    EXPECT_EQ(kinds[2], kMsgData);
    // Clearing drops the messages still queued, so a peek without a wait reports -1 as on a new
    // queue.
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.PeekType(0), -1);
}

TEST(DataMessage, CloneSharesTheBytes) {
    const char text[] = "page bytes";
    // sizeof counts the closing zero, 11 bytes for the 10 characters, which is why the stored
    // bytes can be compared as a C string.
    SDKMsgDataC* msg = SDKMsgDataC::Create(text, sizeof text);
    SDKMsgC* copy = msg->Clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Type(), kMsgData);
    auto* data = static_cast<SDKMsgDataC*>(copy);
    EXPECT_EQ(data->m_dwCount, sizeof text);
    EXPECT_STREQ(reinterpret_cast<const char*>(data->Bytes()), text);
    EXPECT_STREQ(reinterpret_cast<const char*>(msg->Bytes()), text);
    // The original goes first on purpose: the shared bytes have to last until the last message
    // that uses them is destroyed. Each of the two still needs its own Destroy.
    msg->Destroy();
    EXPECT_STREQ(reinterpret_cast<const char*>(data->Bytes()), text) << "the clone outlives the original";
    copy->Destroy();
}

// The same argument takes either a selector or a zero-based index. An index gives low + index *
// step: 3 gives 10 + 3 * 10 = 40 and 19 gives 200. That makes (200 - 10) / 10 + 1 = 20 values, so
// index 20 is the first one refused.
TEST(Choices, RangeLimitsAndStepBySelector) {
    SDKChoiceRangeC range(10, 200, 10, 100);
    int32_t v = 0;
    struct Case {
        uint16_t index;
        int32_t expected;
    } cases[] = {{isis::kChoiceLow, 10}, {isis::kChoiceHigh, 200}, {isis::kChoiceStep, 10}, {0, 10}, {3, 40}, {19, 200}};
    for (const auto& c : cases) {
        ASSERT_TRUE(range.GetLong(c.index, &v)) << c.index;
        EXPECT_EQ(v, c.expected) << c.index;
    }
    EXPECT_FALSE(range.GetLong(20, &v));
    EXPECT_EQ(range.Count(), 20);
}

// A span that is no multiple of the step: the nearest step may lie past high,
// and value - low may not fit in 32 bits.
TEST(Choices, SnappingNeverPassesHighNorOverflows) {
    // The large rows need more than 32 bits in between. In the last one value - low is 3999999999,
    // which is nearest to 3 steps of 1500000000; that step lies at 2500000000, past what an
    // int32_t holds, so the result is high. In the row -3 to 3 by 4, the value 3 lies midway
    // between 1 and 5, goes up to 5 and is held at 3.
    struct Case {
        int32_t low, high, step, value, expected;
    } cases[] = {
        {0, 10, 4, 9, 8},   {0, 10, 4, 10, 10},  // 12 would be the nearest step
        {6, 358, 2, 357, 358}, {-3, 3, 4, 3, 3},
        {-2000000000, 2000000000, 1000000000, 1900000000, 2000000000},
        {-2000000000, 2000000000, 1500000000, 1999999999, 2000000000},
    };
    for (const Case& c : cases) {
        SDKChoiceRangeC range(c.low, c.high, c.step, c.low);
        EXPECT_EQ(range.NormaliseLong(c.value), c.expected) << c.low << ".." << c.high << " by " << c.step;
        // A whole number given as a fraction over 1 has to snap to the same result as the long
        // form.
        const isis::Rational r = range.NormaliseRational({c.value, 1});
        EXPECT_EQ(r.numerator, c.expected) << "rational " << c.value;
    }
    // One value and any value leave the stored value as it is.
    EXPECT_EQ(SDKChoiceOneLongC(500).NormaliseLong(7), 7);
    // Normalising hands 7 back unchanged although 500 is the one value allowed, so a caller that
    // wants to refuse a value has to ask Allows.
    EXPECT_FALSE(SDKChoiceOneLongC(500).Allows(7));
    EXPECT_EQ(SDKChoiceOneAsciiC("a").NormaliseAscii("b"), "b");
}

TEST(Choices, NormalisationClampsSnapsAndFallsBack) {
    SDKChoiceRangeC range(10, 200, 10, 100);
    EXPECT_EQ(range.NormaliseLong(3), 10);
    EXPECT_EQ(range.NormaliseLong(999), 200);
    EXPECT_EQ(range.NormaliseLong(44), 40);
    // 45 lies midway between 40 and 50 and goes up, while 44 above goes down to 40.
    EXPECT_EQ(range.NormaliseLong(45), 50);
    // The second argument is the default. 4 is not in the list, so it becomes 1.
    SDKChoiceListLongC list({1, 8}, 1);
    EXPECT_EQ(list.NormaliseLong(8), 8);
    EXPECT_EQ(list.NormaliseLong(4), 1);
    int32_t v = 0;
    ASSERT_TRUE(list.GetLong(isis::kChoiceHigh, &v));
    EXPECT_EQ(v, 8);
    // The list is deliberately out of order: the low selector has to find 100, the smallest, and
    // not 300, which stands first. The high value can also be read as a long when it is whole.
    SDKChoiceListRatC rats({{300, 1}, {100, 1}, {600, 1}}, {300, 1});
    isis::Rational r{};
    ASSERT_TRUE(rats.GetRational(isis::kChoiceLow, &r));
    EXPECT_EQ(r.numerator, 100);
    ASSERT_TRUE(rats.GetLong(isis::kChoiceHigh, &v));
    EXPECT_EQ(v, 600);
    // The 1 after the list makes A4 the default, which an unknown text falls back to. A match
    // ignores case and returns the spelling of the list, so "a4" comes back as "A4".
    SDKChoiceListAsciiC texts({{"Letter", 0, 0}, {"A4", 1, 0}}, 1);
    EXPECT_EQ(texts.NormaliseAscii("a4"), "A4");
    EXPECT_EQ(texts.NormaliseAscii("Tabloid"), "A4");
}

// From 1/2 to 3 by 1/2 there are 1/2, 1, 3/2, 2, 5/2 and 3. Index 3 is 1/2 + 3 * 1/2 = 2, and it
// comes back in lowest terms as 2/1.
TEST(Choices, RationalRangeStepsInFractions) {
    SDKChoiceRangeC range(isis::Rational{1, 2}, isis::Rational{3, 1}, isis::Rational{1, 2}, isis::Rational{1, 1});
    EXPECT_EQ(range.Count(), 6);
    isis::Rational r{};
    ASSERT_TRUE(range.GetRational(3, &r));
    EXPECT_EQ(r.numerator, 2);
    EXPECT_EQ(r.denominator, 1);
    // Dividing by the common factor 1000000 leaves 3/2. A zero denominator comes back as 1, so the
    // result can be divided by.
    EXPECT_EQ(ReduceRational(3000000, 2000000).numerator, 3);
    EXPECT_EQ(ReduceRational(600, 0).denominator, 1);
}

namespace {
const char* const kVendorText = "Maker";
// A row with the identifier 0xFFFFFFFF opens a section and holds its number; a row of two zeros
// ends the table. The top bit marks a value that is the address of a text, and lookups name the
// row without it, as with 14001. 5004 occurs three times to tell apart the wrong section, the
// first row of the right one and a later repeat.
const SDKCapabilityC kCaps[] = {
    {0xFFFFFFFFu, 149}, {5004, 111},                      // another section: not the kit's
    {0xFFFFFFFFu, 150}, {5004, 300}, {13000, 1}, {14001 | 0x80000000u, reinterpret_cast<uintptr_t>(kVendorText)},
    {5004, 600},                                          // a later row with the same identifier loses
    {0, 0},
};

class UnitDriver : public SDKDriverBaseC, public SDKSTIPassthroughC {
public:
    const SDKCapabilityC* GetCapabilities() override { return kCaps; }
};
}  // namespace

TEST(Capabilities, FirstRowOfTheKitSectionWins) {
    UnitDriver driver;
    // 111 stands first in the table but belongs to section 149; 300 is the first match after the
    // row that opens section 150.
    EXPECT_EQ(driver.CapabilityValue(5004), 300u);
    // Asking for the section identifier itself is not confined to the kit's section, so the first
    // such row answers.
    EXPECT_EQ(driver.CapabilityValue(0xFFFFFFFFu), 149u) << "the section row's value";
    EXPECT_STREQ(driver.CapabilityText(14001), "Maker");
    // The second argument comes back when no row matches; the text form gives null instead.
    EXPECT_EQ(driver.CapabilityValue(4242, 7), 7u);
    EXPECT_EQ(driver.CapabilityText(4242), nullptr);
    EXPECT_EQ(driver.OpenTimeout(), 1000u) << "the device part reads the same table, with its defaults";
}

// The STI device part against the STI layer and its configured devices.
TEST(StiDevice, OpensByInstanceLocksAndAnswersItsName) {
    UnitDriver driver;
    driver.Init();
    // The digits select the device instance. Init has to come before this call, and the two
    // configured devices have to be present for the checks below.
    driver.Open("STI - 0001");
    ASSERT_TRUE(driver.IsOpen());
    EXPECT_EQ(driver.CountStiDevices(), 2);
    EXPECT_STREQ(driver.STIDeviceNames[0].szName, "NORVI PLT-470 USB") << "the device in use comes first";
    // From position 39 on, the key holds the instance number, the same digits as in the name
    // opened.
    EXPECT_EQ(std::wstring(driver.STIDeviceNames[0].szDeviceKey).substr(39), L"0001");
    EXPECT_TRUE(driver.Lock(3000));
    char name[64] = {};
    // The buffer's address travels in a DWORD, so this call relies on 32-bit pointers.
    EXPECT_EQ(driver.SendCustom(reinterpret_cast<DWORD>(name), sizeof name, 0x8003, 0, 0), 0);
    EXPECT_STREQ(name, "NORVI PLT-470");
    // Commands travel through the STI layer's escape, which refuses what the
    // device file's 10-byte command blocks cannot carry (without touching it).
    const uint8_t read12[12] = {0xA8};
    // Errors arrive as thrown ints. The variable stays 0 when nothing is thrown, which the check
    // after the call then reports.
    int code = 0;
    try {
        driver.Exec(read12, 0, nullptr, 0, kDirNone);
    } catch (int c) {
        code = c;
    }
    EXPECT_EQ(code, isis::kBadArgument);
    driver.Unlock();
    driver.Close();
    // Cleared so that the code left by Exec cannot be taken for one thrown by Open.
    code = 0;
    try {
        // No device is configured under this number. The device opened before is closed by now, so
        // the failure comes from the name alone.
        driver.Open("STI - 0042");
    } catch (int c) {
        code = c;
    }
    EXPECT_EQ(code, isis::kNoDevice);
    driver.Uninit();
}

TEST(DeviceStatus, OnlyUnknownStatusAsksForSense) {
    UnitDriver driver;
    const uint8_t good = 0x00, busy = 0x08, check = 0x02;
    // Each row pairs the result of the transfer with the SCSI status byte. A good status throws
    // nothing, busy (0x08) has an error of its own, and check condition (0x02) gives the general
    // status error. The last row shows that a failed transfer passes its own code on, even beside
    // a good status.
    struct Case {
        int result;
        const uint8_t* status;
        int thrown;
    } cases[] = {{0, &good, 0}, {0, &busy, isis::kDeviceInUse}, {0, &check, kErrCommandStatus}, {-4400, &good, -4400}};
    for (const auto& c : cases) {
        int thrown = 0;
        try {
            driver.CheckCommandStatus(c.result, c.status);
        } catch (int code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, c.thrown);
    }
}

namespace {
// A driver whose identification capabilities each case sets.
class IdentifyingDriver : public SDKDriverBaseC, public SDKSTIPassthroughC {
public:
    // The rows hold the addresses of the texts, not copies, so both strings have to outlive the
    // use of the driver. The test keeps them in its case table, which lasts longer than each
    // driver.
    void Set(int length, const char* bytes, const char* mask) {
        m_caps = {{cap::kSectionRow, cap::kSection},
                  {cap::kStiIdLength, static_cast<uintptr_t>(length)},
                  {cap::kStiIdBytes | cap::kText, reinterpret_cast<uintptr_t>(bytes)},
                  {cap::kStiIdMask | cap::kText, reinterpret_cast<uintptr_t>(mask)},
                  {0, 0}};
    }
    const SDKCapabilityC* GetCapabilities() override { return m_caps.data(); }

private:
    std::vector<SDKCapabilityC> m_caps;
};
}  // namespace

// INQUIRY data against the identification capabilities: masked bytes must
// match; a blank expected byte (0x20) matches any.
TEST(StiDevice, IdentifyComparesTheMaskedBytes) {
    // Two hex digits stand for one byte, so 36 times "20" describes 36 blank bytes.
    std::string driversOwn;
    for (int i = 0; i < 36; ++i) driversOwn += "20";
    const std::vector<uint8_t> scanner = {0x06, 0x00, 0x02, 0x02, 'N', 'O', 'R', 'V'};
    // The mask has one character for each byte, where the expected text has two. In the row with
    // lower-case digits, 4e4f5256 is NORV and the mask picks bytes 4 to 7. In the next row the
    // blank at byte 5 accepts the O, but byte 6 expects 4e and finds 52, so the whole comparison
    // fails. Mask characters that are missing count as 0, whereas a masked byte missing from the
    // text fails.
    struct Case {
        const char* what;
        int length;
        std::string bytes, mask;
        std::vector<uint8_t> inquiry;
        BOOL expected;
    } cases[] = {
        {"blanks under the mask match any byte", 36, driversOwn, "100000001111111111111111111111110000",
         std::vector<uint8_t>(36, 0x5A), TRUE},
        {"a masked byte that matches", 8, "0600000000000000", "10000000", scanner, TRUE},
        {"a masked byte that differs", 8, "0300000000000000", "10000000", scanner, FALSE},
        {"unmasked bytes do not count", 8, "0300000000000000", "01000000", scanner, TRUE},
        {"lower-case digits", 8, "000000004e4f5256", "00001111", scanner, TRUE},
        {"a blank among named bytes", 8, "000000004e204e20", "00001111", scanner, FALSE},
        {"shorter INQUIRY data than the length", 8, "0600000000000000", "10000000",
         std::vector<uint8_t>(scanner.begin(), scanner.begin() + 4), FALSE},
        {"a masked byte the text does not name", 8, "06", "11000000", scanner, FALSE},
        {"a digit that is no digit", 8, "0G00000000000000", "10000000", scanner, FALSE},
        {"a mask shorter than the length", 8, "0300000000000000", "0", scanner, TRUE},
    };
    for (const Case& c : cases) {
        IdentifyingDriver driver;
        driver.Set(c.length, c.bytes.c_str(), c.mask.c_str());
        EXPECT_EQ(c.expected, driver.Identify(c.inquiry.data(), static_cast<int>(c.inquiry.size()))) << c.what;
    }
    // A length of 0 has to be settled before the data is looked at, since the pointer passed here
    // is null.
    IdentifyingDriver none;
    none.Set(0, "", "");
    EXPECT_TRUE(none.Identify(nullptr, 0)) << "no identification: every device";
}

namespace {
// A driver whose capability 11100 (and Group 3 report) each case sets.
class StockTagDriver : public SDKDriverBaseC, public SDKSTIPassthroughC {
public:
    // Replaces the whole table, so one driver can go through many settings. The feeder row is the
    // same each time and is read back through FeederCapability.
    void Set(uintptr_t windowBits, uintptr_t group3) {
        m_caps = {{cap::kSectionRow, cap::kSection}, {cap::kWindowBits, windowBits}, {cap::kGroup3, group3},
                  {cap::kFeeder, 3}, {0, 0}};
    }
    const SDKCapabilityC* GetCapabilities() override { return m_caps.data(); }

private:
    // Starts with just the closing row, so lookups find a valid, empty table in tests that do not
    // call Set.
    std::vector<SDKCapabilityC> m_caps{{0, 0}};
};
}  // namespace

TEST(StockTags, NumbersThatDependOnTheCapabilities) {
    StockTagDriver driver;
    // The tags are built once, before the table changes. TagNumber therefore has to follow the
    // current capabilities and cannot rely on what it found at construction.
    SDKStdTagLongC window(&driver, isis::TAG_WINDOW), timeout(&driver, isis::TAG_MANUAL_TIMEOUT),
        group3(&driver, isis::TAG_GROUP3OPTIONS), nopage(&driver, isis::TAG_NOPAGE_TIMEOUT);
    // A number of 0 means that the tag has none under these capabilities. Either 0x80 or 0x200
    // gives Window its 1690; 0x1000 alone gives nothing, while 0x11000 brings the timeout's 1702.
    // 7357 is 0x1CBD, which contains 0x80 but not 0x10000.
    struct Case {
        uintptr_t bits, group3;
        uint16_t window, timeout, g3;
    } cases[] = {
        {0, 0, 0, 0, 0},           {0x80, 0, 1690, 0, 0},         {0x200, 1, 1690, 0, 292},
        {0x1000, 0, 0, 0, 0},      {0x11000, 0, 0, 1702, 0},      {7357, 0, 1690, 0, 0},
    };
    for (const Case& c : cases) {
        driver.Set(c.bits, c.group3);
        EXPECT_EQ(window.TagNumber(), c.window) << c.bits;
        EXPECT_EQ(timeout.TagNumber(), c.timeout) << c.bits;
        EXPECT_EQ(group3.TagNumber(), c.g3) << c.group3;
    }
    EXPECT_EQ(nopage.TagNumber(), isis::TAG_NOPAGE_TIMEOUT);
    EXPECT_STREQ(nopage.GetName(), "NopageTimeout");
    EXPECT_STREQ(timeout.GetName(), "ManualTimeout");
    EXPECT_EQ(driver.FeederCapability(), 3);
    // Building a tag with the driver was enough for the driver to find it by name.
    EXPECT_EQ(driver.FindTagByName("manualtimeout"), &timeout) << "names without regard to case";
}

// An area written in inches is stored in pixels at the current resolution;
// pixels read back in inches.
TEST(StockTags, AreaInInchesIsAViewOfThePixels) {
    StockTagDriver driver;
    SDKStdTagRatC xres(&driver, isis::TAG_XRESOLUTION);
    SDKStdTagLongC left(&driver, isis::TAG_XPOSITION);
    // The last two arguments name the pixel tag to convert and the resolution to convert with.
    SDKStdAreaInchC leftInch(&driver, "XPositionInch", 0x00100011, isis::TAG_XPOSITION, isis::TAG_XRESOLUTION);
    xres.SetRational(0, 300, 1);
    // Half an inch at 300 dpi is 150 pixels. The other way, 100 pixels read as 100/300 = 1/3 inch,
    // and as 1/2 once the resolution is 200.
    leftInch.SetRational(0, 1, 2);
    EXPECT_EQ(left.GetLong(0), 150);
    left.SetLong(0, 100);
    const Rational r = leftInch.GetRational(0);
    EXPECT_EQ(r.numerator, 1);
    EXPECT_EQ(r.denominator, 3);
    xres.SetRational(0, 200, 1);  // same pixels, other inches
    EXPECT_EQ(leftInch.GetRational(0).numerator, 1);
    EXPECT_EQ(leftInch.GetRational(0).denominator, 2);
    leftInch.SetRational(0, 1, 300);  // 2/3 pixel: the nearest
    EXPECT_EQ(left.GetLong(0), 1);
    EXPECT_EQ(leftInch.TagId(), 0x00100011u);
}

// The pixel area runs to the driver's largest page at the current resolution
// (a deskew that resets the area to its maxima then asks for a real page);
// a driver that names none keeps the stock 65535.
TEST(StockTags, AreaLimitsFollowTheLargestPageAtTheResolution) {
    struct PageDriver : StockTagDriver {
        Rational width{0, 1}, length{0, 1};
        bool LargestAreaInch(bool across, Rational* inches) override {
            *inches = across ? width : length;
            // A zero denominator stands for no page named, and the false answer leaves the stock
            // limit in force.
            return inches->denominator != 0;
        }
    } driver;
    SDKStdTagRatC xres(&driver, isis::TAG_XRESOLUTION), yres(&driver, isis::TAG_YRESOLUTION);
    SDKStdTagLongC width(&driver, isis::TAG_IMAGEWIDTH), length(&driver, isis::TAG_IMAGELENGTH),
        left(&driver, isis::TAG_XPOSITION), top(&driver, isis::TAG_YPOSITION);
    // GetChoices hands over an object that the caller has to delete. It is fetched anew on each
    // call because the limit changes with the page and the resolution. The -1 remains if there are
    // no choices, and no expected limit equals it.
    auto high = [](SDKTagBaseC& tag) {
        std::unique_ptr<SDKChoiceC> choices(tag.GetChoices());
        int32_t v = -1;
        EXPECT_TRUE(choices && choices->GetLong(isis::kChoiceHigh, &v));
        return v;
    };
    // Across goes with the x resolution and along with the y resolution: 17/2 * 300 = 2550 and 14
    // * 300 = 4200. In the third row 886/75 * 100 = 1181.33 and 17/3 * 100 = 566.67 lose their
    // fractions. In the last one the product exceeds 32 bits and stops at the largest int32_t.
    struct Case {
        Rational width, length;
        int32_t x, y;  // dpi
        int32_t across, along;
    } cases[] = {
        {{17, 2}, {14, 1}, 300, 300, 2550, 4200},
        {{886, 75}, {17, 1}, 300, 600, 3544, 10200},  // the flatbed's default maximum
        {{886, 75}, {17, 3}, 100, 100, 1181, 566},      // whole pixels, the rest dropped
        {{0, 0}, {0, 0}, 300, 300, 65535, 65535},       // no page named
        {{0x7FFFFFFF, 1}, {0x7FFFFFFF, 1}, 600, 600, 0x7FFFFFFF, 0x7FFFFFFF},  // no overflow
    };
    for (const Case& c : cases) {
        driver.width = c.width;
        driver.length = c.length;
        xres.SetRationalValue(0, Rational{c.x, 1});
        yres.SetRationalValue(0, Rational{c.y, 1});
        EXPECT_EQ(c.across, high(width)) << c.width.numerator << "/" << c.width.denominator << " at " << c.x;
        EXPECT_EQ(c.across, high(left));
        EXPECT_EQ(c.along, high(length)) << c.length.numerator << "/" << c.length.denominator << " at " << c.y;
        EXPECT_EQ(c.along, high(top));
    }
    // A value past the page reads as the page's side.
    driver.width = {17, 2};
    // The last row of the table left 600 dpi and an enormous page, so both are set again before
    // the limit of 8.5 * 300 = 2550 is tried.
    xres.SetRationalValue(0, Rational{300, 1});
    width.SetLong(0, 9000);
    EXPECT_EQ(2550, width.GetLong(0));
}

// A tag indexed by another reads the index value 0's set until its own is written.
TEST(StockTags, WindowsReadTheBaseWindowUntilWritten) {
    StockTagDriver driver;
    driver.Set(0x80, 0);
    SDKStdTagLongC window(&driver, isis::TAG_WINDOW);
    struct Indexed : SDKStdTagLongC {
        using SDKStdTagLongC::SDKStdTagLongC;
        // The array is static because the caller goes on using the pointer after the call returns.
        // The name has to match that of the Window tag, whose value then selects which brightness
        // is read or written.
        int GetIndexTags(const char* const** names) override {
            static const char* const kNames[] = {"Window"};
            *names = kNames;
            return 1;
        }
    } brightness(&driver, isis::TAG_BRIGHTNESS);
    // Written at window 0, 40 also shows at window 2, until 90 is stored there. Going back to
    // window 0 proves that the later write did not reach the base value.
    brightness.SetLong(0, 40);
    window.SetLong(0, 2);
    EXPECT_EQ(brightness.GetLong(0), 40);
    brightness.SetLong(0, 90);
    window.SetLong(0, 0);
    EXPECT_EQ(brightness.GetLong(0), 40);
    window.SetLong(0, 2);
    EXPECT_EQ(brightness.GetLong(0), 90);
}

// The flag starts set and one call to Addressed clears it; the tag number does not depend on it.
TEST(StockTags, Config1OwnNameFlagClearsOnceAddressed) {
    StockTagDriver driver;
    SDKStdConfig1C config(&driver);
    EXPECT_TRUE(config.OwnName());
    EXPECT_EQ(config.TagNumber(), isis::TAG_CONFIG_1);
    config.Addressed();
    EXPECT_FALSE(config.OwnName());
}
