// The second model family (model 7 and models 11-15, 19, 20) made by the
// model switch and run against the simulated unit acting as each model: one
// unit for the suite, each test gives it its role. The unit's command log and
// its state are the evidence.
#include "NetworkedUnit.h"  // Windows Sockets 2 before anything includes windows.h

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "DriverState.h"
#include "Model7Reference.h"
#include "ModelPersonality.h"
#include "ModelSwitch.h"
#include "ModelsOnUnit.h"
#include "NetScanTransport.h"
#include "ScannerModel11.h"
#include "ScannerModel12.h"
#include "ScannerModel13.h"
#include "ScannerModel14.h"
#include "ScannerModel15.h"
#include "ScannerModel19.h"
#include "ScannerModel20.h"
#include "ScannerModel7.h"
#include "SimulatedUnitFixture.h"
#include "TestBytes.h"
#include "UsbScanTransport2.h"
#include "orv/ModelTable.h"

using namespace kestrel;
using kestreltest::Hex;
using kestreltest::ToHex;
using plt470sim::Bytes;
using plt470sim::CommandRecord;
namespace op = plt470sim::op;

namespace {

// Index into the INQUIRY answer. ActAs puts 2 there for every role, and the tests expect that 2
// back as the glass mode and as the button count of InitialButton. Model 12 is the exception: it
// must report glass mode 1 although the byte still says 2.
constexpr uint8_t kGlassModeByte = 92;
constexpr uint8_t kAccessoryByte = 93;  // bit 7: the unit reports accessories
// The error code, read through Error(), that the driver leaves when it refuses an over-long text,
// tables that overlap, or a size reported by the unit that cannot be right. Detail codes such as
// 2005 and 2024 are a separate value, read through Detail().
constexpr int32_t kError151 = 151;

// NVM as the unit comes: a pattern, so that what the driver writes and what
// it leaves are told apart.
Bytes PatternNvm() {
    Bytes nvm(2048);
    // Because 7 is odd, 256 neighbouring bytes are all different, so a write that lands a few
    // bytes off is noticed. Byte 16 is 16 * 7 + 3 = 115 (0x73) and byte 17 is 0x7A. The pattern
    // repeats every 256 bytes, so a displacement of exactly 256 would go unnoticed.
    for (size_t i = 0; i < nvm.size(); ++i) nvm[i] = uint8_t(i * 7 + 3);
    return nvm;
}

// The result points into the vector and owns nothing, so the vector has to live until the driver
// call that takes the pointer has returned.
const orv::NvmData* AsNvm(const std::vector<uint8_t>& record) {
    return reinterpret_cast<const orv::NvmData*>(record.data());
}

// Gives one shared unit a new role per test and turns its command log into text. A test calls
// Ready() to get an identified scanner with an empty log, runs one or more operations, then
// compares Exchanges() with the expected commands and Family() or Nvm() with the expected state.
// The log keeps growing until it is cleared, so a test that checks several operations separately
// clears it in between.
class SecondFamilyOnUnit : public kestreltest::ModelsOnUnit {
protected:
    // Leaves the unit in role 16, so the next test does not inherit this one's model, NVM or
    // faults in the configuration. Without a fixture there is no unit to reset.
    void TearDown() override {
        if (s_fixture) ActAs(16);
    }

    // Changes the role in two configure calls, then forgets the device path. The caller's changes
    // in `more` come last, so they can override what the model, the NVM pattern and the glass mode
    // byte have set.
    static void ActAs(unsigned model, const std::function<void(plt470sim::UnitConfig&)>& more = {}) {
        // Each role is a unit of its own: the flatbed unit in between drops the last one's state.
        unit().configure([](plt470sim::UnitConfig& c) { c = plt470sim::UnitConfig(); });
        // A failed ASSERT_TRUE in here returns from the lambda only: the failure is recorded, but
        // ActAs carries on with a default configuration that has neither the pattern NVM nor the
        // caller's changes.
        unit().configure([&](plt470sim::UnitConfig& c) {
            c = plt470sim::UnitConfig();
            ASSERT_TRUE(plt470sim::applyModel(c, model));
            c.secondFamily.nvm = PatternNvm();
            c.inquiry[kGlassModeByte] = 2;
            if (more) more(c);
        });
        // The driver keeps the path it found last and tries it first: each role is a new unit.
        g_Shared.DevicePath[0] = '\0';
    }
    // The unit as `model` and that model's object identified; the command log cleared.
    template <typename Model = CScannerModel7>
    static std::unique_ptr<Model> Ready(int model, const std::function<void(plt470sim::UnitConfig&)>& more = {}) {
        // The role has to be set before the object is made, because Make searches for a unit of
        // that model and fails if it finds another. A null result means that making or identifying
        // the scanner failed, so callers check it before anything else.
        ActAs(model, more);
        int32_t error = 0;
        std::unique_ptr<CGenericScanner> scanner = Make(model, error);
        if (!scanner || !scanner->InitializeScanner()) return nullptr;
        // Identifying the scanner sends commands of its own. Clearing them here lets the tests
        // compare the whole log with just the commands of the operation under test.
        unit().clearCommandLog();
        return std::unique_ptr<Model>(dynamic_cast<Model*>(scanner.release()));
    }
    static int32_t Detail(CGenericScanner& scanner) { return scanner.Transport()->GetStatus()->GetDetailCode(); }
    static int32_t Error(CGenericScanner& scanner) { return scanner.Transport()->GetStatus()->GetErrorCode(); }
    // Returns the unit's second-family state by value, as it is at this moment; call it again
    // after further commands. If the unit has no such state, the failure is recorded and an empty
    // model 7 state is returned, so the test can go on without dereferencing an empty optional.
    static plt470sim::SecondFamily Family() {
        auto family = unit().secondFamily();
        EXPECT_TRUE(family.has_value());
        return family ? *family : plt470sim::SecondFamily(plt470sim::SecondFamilySetup(), 7);
    }
    // Copies a range of the unit's NVM. There is no range check, so from + bytes must not exceed
    // the NVM's 2048 bytes.
    static Bytes Nvm(size_t from, size_t bytes) {
        const Bytes nvm = Family().nvm();
        return Bytes(nvm.begin() + from, nvm.begin() + from + bytes);
    }
    // "SEND 0xNN q<qualifier> <data>" for each SEND, "READ 0xNN b3=<byte 3> <length>" for each READ.
    static std::vector<std::string> Exchanges() {
        std::vector<std::string> out;
        char line[64];
        for (const CommandRecord& r : unit().commandLog()) {
            if (r.opcode() == op::kSend10) {
                // Only the short prefix goes through the fixed buffer. The data is appended as a
                // string, because an NVM piece of 128 bytes would need far more than 64 characters
                // in hex.
                std::snprintf(line, sizeof(line), "SEND %02X q%u ", r.dataType(), r.qualifier());
                out.push_back(line + ToHex(r.data));
            } else if (r.opcode() == op::kRead10) {
                std::snprintf(line, sizeof(line), "READ %02X b3=%u %u", r.dataType(), r.cdb[3], r.dataLength);
                out.push_back(line);
            } else {
                // Commands other than SEND and READ are listed too, with their opcode and byte 1.
                // An empty list therefore proves that no command at all reached the unit, not just
                // that no data moved.
                std::snprintf(line, sizeof(line), "CMD %02X %02X", r.opcode(), r.cdb[1]);
                out.push_back(line);
            }
        }
        return out;
    }
    // The SEND that sets the NVM address, high byte first: address 1300 (0x0514) gives "SEND D0 q0
    // 05 14". In the expected logs it comes before each NVM write (SEND 85) and each NVM read
    // (READ 69).
    static std::string Address(uint16_t address) {
        char where[32];
        std::snprintf(where, sizeof(where), "SEND D0 q0 %02X %02X", address >> 8, address & 0xFF);
        return where;
    }
    // Uses the same separator as Joined(), so the pair can be compared with two log entries put
    // together or built into a longer expected log.
    static std::string NvmPair(uint16_t address, const std::string& data) {
        return Address(address) + "|SEND 85 q2 " + data;
    }
    // An empty log becomes the empty string, which is what the tables of cases use for an
    // operation that must send nothing.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines) all += (all.empty() ? "" : "|") + l;
        return all;
    }
};

// What each case must make, written out here rather than read from the table.
struct FamilyCase {
    // The case number given to the model switch. Case 21 has no class of its own: it must make
    // CScannerModel15 with the same suffix as case 15.
    int index;
    const std::type_info* scanner;
    // Follows the four version characters from the INQUIRY answer in the ability record, so "1.05"
    // and "-20" give "1.05-20".
    const char* suffix;
    bool modelBytes;  // ability bytes 108 to 113 are 8 1 1 8 8 2
    // The expected GlassMode(). ActAs sets the INQUIRY byte to 2 for all roles, so the 1 of model
    // 12 cannot have come from that byte unchanged.
    uint8_t glassMode;
};
const FamilyCase kCases[] = {
    {7, &typeid(CScannerModel7), "-20", false, 2},   {11, &typeid(CScannerModel11), "-12", false, 2},
    {12, &typeid(CScannerModel12), "-14", false, 1}, {13, &typeid(CScannerModel13), "-23", true, 2},
    {14, &typeid(CScannerModel14), "-23", true, 2},  {15, &typeid(CScannerModel15), "-30", false, 2},
    {19, &typeid(CScannerModel19), "-20", false, 2}, {20, &typeid(CScannerModel20), "-24", false, 2},
    {21, &typeid(CScannerModel15), "-30", false, 2},
};

}  // namespace

// Walks the case table: for each entry the unit takes the role, the switch makes the object, and
// the exact class, the transport and the ability record are compared with the table.
TEST_F(SecondFamilyOnUnit, EachCaseMakesItsClassOnTheSecondTransportSetWithItsAbilitySuffix) {
    for (const FamilyCase& c : kCases) {
        SCOPED_TRACE(c.index);
        ActAs(c.index, [](plt470sim::UnitConfig& u) { u.inquiry[32] = '1', u.inquiry[33] = '.', u.inquiry[34] = '0', u.inquiry[35] = '5'; });
        // Starts at a value that does not mean success, so the check for 0 proves that Make wrote
        // the result.
        int32_t error = -1;
        auto scanner = Make(c.index, error);
        ASSERT_EQ(0, error);
        ASSERT_NE(nullptr, scanner);
        // Comparing typeid demands the exact class. A dynamic_cast would also accept a class
        // derived from the expected one.
        EXPECT_EQ(*c.scanner, typeid(*scanner));
        EXPECT_EQ(typeid(CUsbScanTransport2), typeid(*scanner->Transport()));
        ASSERT_TRUE(scanner->InitializeScanner());
        orv::LldScannerAbility ability{};
        ASSERT_TRUE(scanner->GetScannerAbilityEx(&ability));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ability);
        EXPECT_EQ(std::string("1.05") + c.suffix, std::string(reinterpret_cast<const char*>(bytes + 32)));
        // Four version characters from byte 32 and a suffix of three end at byte 38, so byte 39
        // must be the terminator.
        EXPECT_EQ(0, bytes[39]);
        EXPECT_EQ(0u, ability.CapabilityFlags & 0x10);
        if (c.modelBytes) {
            EXPECT_EQ("08 01 01 08 08 02", ToHex(bytes + 108, 6));
        } else {
            EXPECT_NE("08 01 01 08 08 02", ToHex(bytes + 108, 6));
        }
        // The unchecked cast relies on each class in the table being CScannerModel7 or derived
        // from it. A class added to the table without that base would make this undefined.
        EXPECT_EQ(c.glassMode, static_cast<CScannerModel7&>(*scanner).GlassMode());
    }
}

// The switch must match the exact model, not just the family. First a unit in role 16 is refused
// by all the second-family cases, then a unit in role 7 is refused by case 12. Both give a null
// object and error 129.
TEST_F(SecondFamilyOnUnit, ACaseFindsNoUnitOfAnotherModel) {
    ActAs(16);
    for (int index : {7, 11, 12, 13, 14, 15, 19, 20, 21}) {
        int32_t error = -1;
        EXPECT_EQ(nullptr, Make(index, error)) << index;
        EXPECT_EQ(129, error) << index;
    }
    ActAs(7);
    int32_t error = -1;
    EXPECT_EQ(nullptr, Make(12, error));
    EXPECT_EQ(129, error);
}

// The driver writes the complete 2048-byte image first and then overwrites the date and text in
// place. The test rebuilds the final content from the fresh image and compares it with the unit's
// NVM, then checks the order of the writes. Record sizes 40 and 41 are both accepted.
TEST_F(SecondFamilyOnUnit, InitializeNvmWritesTheFreshImageInPiecesThenTheDateAndText) {
    for (uint32_t size : {40u, 41u}) {
        SCOPED_TRACE(size);
        auto scanner = Ready(7);
        ASSERT_NE(nullptr, scanner);
        const std::vector<uint8_t> record = kestreltest::NvmRecord(size, "PLT SECOND FAMILY NAME");
        ASSERT_TRUE(scanner->InitializeNVM(AsNvm(record)));
        SYSTEMTIME now;
        GetLocalTime(&now);

        std::vector<uint8_t> expected = kestreltest::FreshFamilyImage();
        // Month, day and year as 16-bit values, high byte first. The year 2000 (0x07D0) would go
        // out as 07 D0.
        const uint8_t date[6] = {uint8_t(now.wMonth >> 8), uint8_t(now.wMonth), uint8_t(now.wDay >> 8),
                                 uint8_t(now.wDay),        uint8_t(now.wYear >> 8), uint8_t(now.wYear)};
        std::memcpy(&expected[28], date, 6);
        // The 24 bytes of text start at byte 4 of the record and go to NVM address 46.
        std::memcpy(&expected[46], record.data() + 4, 24);
        EXPECT_EQ(expected, Family().nvm());

        const std::vector<std::string> log = Exchanges();
        // Sixteen pieces of 128 bytes make up the 2048, and the date and the text add two more
        // writes. Each of these 18 writes takes two log entries, an address and its data.
        ASSERT_EQ(2u * 18, log.size());
        for (int piece = 0; piece < 16; ++piece) {
            char where[32];
            // Piece 3 starts at 384, which is 0x0180, so its address line ends in 01 80.
            std::snprintf(where, sizeof(where), "SEND D0 q0 %02X %02X", (piece * 128) >> 8, (piece * 128) & 0xFF);
            EXPECT_EQ(where, log[2 * piece]);
            // Only the kind of command is checked here; the data of all the pieces has already
            // been checked by comparing the whole NVM.
            EXPECT_EQ(0u, log[2 * piece + 1].find("SEND 85 q2 "));
        }
        EXPECT_EQ(NvmPair(28, ToHex(date, 6)), log[32] + "|" + log[33]);
        EXPECT_EQ(NvmPair(46, ToHex(record.data() + 4, 24)), log[34] + "|" + log[35]);
    }
}

// 39 and 42 lie just outside the accepted sizes 40 and 41. Model 12 is included because it writes
// a different image, yet must refuse the same sizes with detail code 2005 before sending a
// command.
TEST_F(SecondFamilyOnUnit, InitializeNvmRefusesABadRecordSizeBeforeWritingAnything) {
    for (int model : {7, 12}) {
        for (uint32_t size : {0u, 39u, 42u, 128u}) {
            SCOPED_TRACE(testing::Message() << "model " << model << " size " << size);
            auto scanner = Ready(model);
            ASSERT_NE(nullptr, scanner);
            const std::vector<uint8_t> record = kestreltest::NvmRecord(size, "NEVER WRITTEN");
            EXPECT_FALSE(scanner->InitializeNVM(AsNvm(record)));
            EXPECT_EQ(2005, Detail(*scanner));
            EXPECT_TRUE(Exchanges().empty()) << Joined(Exchanges());
            EXPECT_EQ(PatternNvm(), Family().nvm());
        }
    }
}

// Each word takes eight log entries: address and read of the old bytes, address and write of the
// test value, address and read-back, address and write of the old bytes. The address is sent again
// before every transfer, including the read-back of the word just written.
TEST_F(SecondFamilyOnUnit, TestNvmWritesEachTestWordLowByteFirstAndRestoresIt) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    ASSERT_TRUE(scanner->TestNVM());
    EXPECT_EQ(PatternNvm(), Family().nvm());
    const std::vector<std::string> log = Exchanges();
    const struct {
        uint16_t address;
        // The test values are 10, 20 and 30 with the low byte first, unlike the date written by
        // InitializeNVM, which has the high byte first.
        const char* value;
    } words[] = {{16, "0A 00"}, {28, "14 00"}, {36, "1E 00"}};
    ASSERT_EQ(3u * 8, log.size());
    for (int i = 0; i < 3; ++i) {
        const Bytes pattern = PatternNvm();
        const Bytes old(pattern.begin() + words[i].address, pattern.begin() + words[i].address + 2);
        const std::string expected = Address(words[i].address) + "|READ 69 b3=0 2|" +
                                     NvmPair(words[i].address, words[i].value) + "|" + Address(words[i].address) +
                                     "|READ 69 b3=0 2|" + NvmPair(words[i].address, ToHex(old));
        EXPECT_EQ(expected, Joined(std::vector<std::string>(log.begin() + 8 * i, log.begin() + 8 * i + 8)));
    }
}

// A test word must not stay in the NVM whichever way the check fails. The first part makes the
// read-back itself fail; the second lets it succeed with different bytes.
TEST_F(SecondFamilyOnUnit, TestNvmRestoresTheOldBytesAfterAFailedOrDifferingReadBack) {
    const Bytes pattern = PatternNvm();
    {
        SCOPED_TRACE("the read-back of address 16 fails");
        auto scanner = Ready(7);
        ASSERT_NE(nullptr, scanner);
        plt470sim::Fault fault;
        fault.opcode = op::kRead10;
        fault.dataType = 0x69;
        // Lets the first READ of type 0x69 through, which fetches the old bytes, so the fault hits
        // the second one, the read-back. Without the skip the driver would have nothing to
        // restore.
        fault.skip = 1;
        fault.sense = {3, 0x80, 0x01};
        unit().injectFault(fault);
        EXPECT_FALSE(scanner->TestNVM());
        EXPECT_EQ(pattern, Family().nvm());
        // The last two commands must put the old bytes back at address 16, which are 73 7A in the
        // pattern.
        EXPECT_EQ(NvmPair(16, ToHex(Bytes(pattern.begin() + 16, pattern.begin() + 18))),
                  Exchanges()[Exchanges().size() - 2] + "|" + Exchanges().back());
    }
    {
        SCOPED_TRACE("a worn cell at 28 keeps its bytes");
        auto scanner = Ready(7, [](plt470sim::UnitConfig& c) {
            // Bytes 28 and 29 ignore writes and keep C7 CE, so the read-back differs from the test
            // value 14 00 although no command fails.
            c.secondFamily.nvmStuckFrom = 28;
            c.secondFamily.nvmStuckTo = 30;
        });
        ASSERT_NE(nullptr, scanner);
        EXPECT_FALSE(scanner->TestNVM());
        EXPECT_EQ(2024, Detail(*scanner));
        EXPECT_EQ(pattern, Family().nvm());
        // Address 16 was tested and restored, 28 differed and was restored, 36 was not reached.
        const std::vector<std::string> log = Exchanges();
        // Eight entries for address 16 and eight for address 28. Entries for address 36 would show
        // that the driver went on after a difference.
        ASSERT_EQ(16u, log.size()) << Joined(log);
        EXPECT_EQ(NvmPair(28, ToHex(Bytes(pattern.begin() + 28, pattern.begin() + 30))), log[14] + "|" + log[15]);
    }
}

// Byte 1 of the record is the number of values in each table, and the values start at byte 4. The
// driver has to swap each 16-bit value to high byte first, write the two tables, and then store
// the count followed by 01 at address 78. The second table goes to address 144 in both accepted
// layouts; the first goes to 96 or 128.
TEST_F(SecondFamilyOnUnit, SetMemberOfStructureWritesItsTablesFromACopyOfTheRecord) {
    struct Case {
        const char* record;
        bool result;
        bool noTables;
        const char* exchanges;
    };
    // With count 8 the first table fills 128 to 143 and ends just before the second at 144. Nine
    // values need 18 bytes and would reach 145, so that record is refused with nothing sent. A
    // count of 0 writes no tables, only eight bytes at address 72, and sets TwoTablesCleared().
    const Case cases[] = {
        {"30 02 00 00  01 02 03 04  05 06 07 08", true, false,
         "SEND D0 q0 00 60|SEND 85 q2 02 01 04 03|SEND D0 q0 00 90|SEND 85 q2 06 05 08 07|"
         "SEND D0 q0 00 4E|SEND 85 q2 02 01"},
        {"00 00 00 00", true, true, "SEND D0 q0 00 48|SEND 85 q2 00 00 00 FF 00 01 00 01"},
        {"00 08 00 00  01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00  09 00 0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 10 00",
         true, false,
         "SEND D0 q0 00 80|SEND 85 q2 00 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08|"
         "SEND D0 q0 00 90|SEND 85 q2 00 09 00 0A 00 0B 00 0C 00 0D 00 0E 00 0F 00 10|SEND D0 q0 00 4E|SEND 85 q2 08 01"},
        // Nine values at 128 would run into the second table at 144.
        {"00 09 00 00  01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00 09 00  01 00 02 00 03 00 04 00 05 00 06 00 07 "
         "00 08 00 09 00",
         false, false, ""},
        {"20 01 00 00  01 00  02 00", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        auto scanner = Ready(7);
        ASSERT_NE(nullptr, scanner);
        const std::vector<uint8_t> record = Hex(c.record);
        // Kept to show that the driver swaps bytes in a copy. Swapping in the caller's record
        // would make a second call with it write the values the wrong way round.
        const std::vector<uint8_t> before = record;
        // The record's address travels as a 32-bit number, so this works only where a pointer fits
        // into 32 bits.
        EXPECT_EQ(c.result, bool(scanner->SetMemberOfStructure(0, 0, uint32_t(uintptr_t(record.data())), 0, 0)));
        EXPECT_EQ(before, record);
        EXPECT_EQ(c.exchanges, Joined(Exchanges()));
        if (c.result) {
            EXPECT_EQ(c.noTables, scanner->TwoTablesCleared());
        }
        // A prefix test that picks out the record with nine values, the one case whose error code
        // is checked as well.
        if (std::string(c.record).rfind("00 09", 0) == 0) {
            EXPECT_EQ(kError151, Error(*scanner));
        }
    }
    // The tables are in the unit's NVM.
    auto scanner = Ready(7);
    const std::vector<uint8_t> record = Hex("30 02 00 00  01 02 03 04  05 06 07 08");
    ASSERT_TRUE(scanner->SetMemberOfStructure(0, 0, uint32_t(uintptr_t(record.data())), 0, 0));
    EXPECT_EQ("02 01 04 03", ToHex(Nvm(96, 4)));
    EXPECT_EQ("06 05 08 07", ToHex(Nvm(144, 4)));
    EXPECT_EQ("02 01", ToHex(Nvm(78, 2)));
}

// Six values come in and the kind selects two of them: kind 0 sends values 0 and 1 to address 16,
// kind 1 sends values 2 and 4 to address 20, and kind 5 sends values 3 and 5 to address 24. Kind 2
// is refused without a command.
TEST_F(SecondFamilyOnUnit, SendEdgeDataWritesTheKindsValuesBigEndian) {
    const uint16_t values[6] = {0x0102, 0x0304, 0x0506, 0x0708, 0x090A, 0x0B0C};
    const struct {
        uint32_t kind;
        bool result;
        const char* exchanges;
    } cases[] = {
        {0, true, "SEND D0 q0 00 10|SEND 85 q2 01 02 03 04"},
        {1, true, "SEND D0 q0 00 14|SEND 85 q2 05 06 09 0A"},
        {5, true, "SEND D0 q0 00 18|SEND 85 q2 07 08 0B 0C"},
        {2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto scanner = Ready(7);
        ASSERT_NE(nullptr, scanner);
        EXPECT_EQ(c.result, bool(scanner->SendEdgeData(values, c.kind)));
        EXPECT_EQ(c.exchanges, Joined(Exchanges()));
    }
}

TEST_F(SecondFamilyOnUnit, SetLcdStringSendsUpToEightyBytesBehindItsHeader) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    // One byte more than the limit, so the same buffer serves the refused call with 81 and the
    // accepted one with 80.
    std::vector<uint8_t> text(81);
    for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t('A' + i % 26);
    EXPECT_FALSE(scanner->SetLCD_String(text.data(), 81));
    EXPECT_EQ(kError151, Error(*scanner));
    EXPECT_TRUE(Exchanges().empty());
    ASSERT_TRUE(scanner->SetLCD_String(text.data(), 80));
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(1u, sends.size());
    EXPECT_EQ(0x86, sends[0].dataType());
    EXPECT_EQ(0u, sends[0].qualifier());
    ASSERT_EQ(84u, sends[0].data.size());
    // The last header byte is the text length, 0x50 for 80; with the four header bytes the SEND
    // carries 84.
    EXPECT_EQ("00 FF FF 50", ToHex(sends[0].data.data(), 4));
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 80), Family().lcdText());
}

TEST_F(SecondFamilyOnUnit, GetLcdStringReadsTheTextBehindThePanelParameters) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    char text[80] = {};
    // Goes in as the room in the caller's buffer and comes back as the length of the text, so it
    // has to be set again before each call.
    uint8_t length = 80;
    ASSERT_TRUE(scanner->GetLCD_String(text, &length));
    EXPECT_EQ(9, length);
    EXPECT_EQ("PLT READY", std::string(text, length));
    // The first READ fetches the sizes. The second covers the three panel parameters and the nine
    // characters behind them, 12 bytes in all.
    EXPECT_EQ("READ 6A b3=0 40|READ 6B b3=2 12", Joined(Exchanges()));

    unit().clearCommandLog();
    length = 8;  // less room than the text needs
    EXPECT_FALSE(scanner->GetLCD_String(text, &length));
    EXPECT_EQ("READ 6A b3=0 40", Joined(Exchanges()));
}

// Sizes reported by the unit are checked before they are used as a read length. Both operations
// must stop after the first READ of type 0x6A, so the log holds that READ twice and no READ of
// 0x6B.
TEST_F(SecondFamilyOnUnit, PanelSizesTheAreaCannotHoldAreRefusedBeforeTheAreaIsRead) {
    const struct {
        uint32_t panel, lcd;
    } cases[] = {{2, 9}, {0, 9}, {0xFFFFFFFF, 5}, {0x1000000, 0}};
    // Panel sizes 2 and 0 are too small for the three parameters. 0xFFFFFFFF + 5 wraps to 4 in 32
    // bits, so a check of the sum alone would let it pass. 0x1000000 does not fit the 24-bit
    // length field of a READ(10), whose bits would all be zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panel << " + " << c.lcd);
        auto scanner = Ready(7, [&](plt470sim::UnitConfig& u) {
            u.secondFamily.reportedPanelSize = c.panel;
            u.secondFamily.reportedLcdSize = c.lcd;
        });
        ASSERT_NE(nullptr, scanner);
        char text[80] = {};
        uint8_t length = 80;
        EXPECT_FALSE(scanner->GetLCD_String(text, &length));
        EXPECT_EQ(kError151, Error(*scanner));
        uint8_t value = 0;
        EXPECT_FALSE(scanner->GetControlPanelParm(0, &value));
        EXPECT_EQ("READ 6A b3=0 40|READ 6A b3=0 40", Joined(Exchanges()));
    }
}

// Parameters lie in reverse order, so index n is byte 2 - n of the area: index 0 reads 0x63 from
// byte 2.
TEST_F(SecondFamilyOnUnit, ControlPanelParametersAreSetAndReadByIndex) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    // The unit's area starts with parameters 2, 1 and 0: 21 42 63.
    const uint8_t expected[3] = {0x63, 0x42, 0x21};
    for (uint32_t index = 0; index < 3; ++index) {
        uint8_t value = 0;
        ASSERT_TRUE(scanner->GetControlPanelParm(index, &value));
        EXPECT_EQ(expected[index], value) << index;
    }
    unit().clearCommandLog();
    ASSERT_TRUE(scanner->SetControlPanelParm(0, 0x11));
    ASSERT_TRUE(scanner->SetControlPanelParm(2, 0x33));
    // FF stands in the places of the parameters that are not being set, and the unit leaves those
    // alone: parameter 1 is still 0x42 afterwards.
    EXPECT_EQ("SEND 86 q0 FF FF 11|SEND 86 q0 33 FF FF", Joined(Exchanges()));
    EXPECT_EQ("33 42 11", ToHex(Family().panelParameters()));
}

TEST_F(SecondFamilyOnUnit, ApplicationListAndLcdInformation) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    uint16_t count = 0;
    ASSERT_TRUE(scanner->ReadAppList(&count));
    EXPECT_EQ(2, count);
    // Two different bytes, so the order shows: the count goes out high byte first, 01 05, followed
    // by two zero bytes.
    count = 0x0105;
    ASSERT_TRUE(scanner->SendAppList(&count));
    const std::vector<uint8_t> list = Hex("10 20 30 40 50");
    ASSERT_TRUE(scanner->SendApplistAndCheckSum(uint32_t(list.size()), list.data()));
    ASSERT_TRUE(scanner->SendApplistKey());
    uint8_t record[8] = {};
    ASSERT_TRUE(scanner->ReadLcdInformation(record));
    EXPECT_EQ("READ C1 b3=0 4|SEND C1 q0 01 05 00 00|SEND C1 q1 10 20 30 40 50|SEND C1 q2 65 63 68 6F|READ C1 b3=1 32",
              Joined(Exchanges()));
    const plt470sim::SecondFamily family = Family();
    EXPECT_EQ(0x0105, family.appListCount());
    EXPECT_EQ(Bytes(list.begin(), list.end()), family.appListData());
    EXPECT_TRUE(family.appListKeyAccepted());
    // The unit's bytes 0, 1, the value at 4 (0x0050) twice, bytes 6 and 7.
    EXPECT_EQ("02 10 50 00 50 00 07 01", ToHex(record, 8));
}

// These operations have a fixed answer or use what identification already fetched. Several are
// called with a null pointer, and the empty log at the end shows that the button count came from
// the stored INQUIRY answer, not from a new command.
TEST_F(SecondFamilyOnUnit, TheAnswerOnlyOperationsSendNothing) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    EXPECT_TRUE(scanner->WriteNVMData(nullptr));
    EXPECT_TRUE(scanner->GetEOPStatus());
    EXPECT_FALSE(scanner->GetEOPStatusEx(nullptr));
    EXPECT_FALSE(scanner->SlowDownScanSpeed());
    EXPECT_FALSE(scanner->SpeedUpScanSpeed());
    EXPECT_EQ(1, scanner->SetSpeedMode(1));
    EXPECT_TRUE(scanner->ResetPushButton());
    EXPECT_TRUE(scanner->ReadPushButton(nullptr));
    EXPECT_TRUE(scanner->ResetScanner(0));
    uint16_t status = 0;
    EXPECT_TRUE(scanner->CheckPushButton(&status));
    EXPECT_EQ(131, status);
    orv::ButtonInfo info{};
    EXPECT_TRUE(scanner->InitialButton(&info));
    EXPECT_EQ(3u, info.Flags);
    EXPECT_EQ(2, info.ButtonCount);  // INQUIRY byte 92
    EXPECT_TRUE(Exchanges().empty()) << Joined(Exchanges());
}

TEST_F(SecondFamilyOnUnit, GammaTablesGoOutWithTheChannelLessOneAsQualifier) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    uint8_t table[256];
    // A falling table cannot be mistaken for a straight one from 0 to 255.
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
    for (uint32_t channel : {1u, 3u}) ASSERT_TRUE(scanner->SetGammaTable(table, channel, sizeof(table))) << channel;
    const auto sends = unit().commandLog(op::kSend10);
    ASSERT_EQ(2u, sends.size());
    EXPECT_EQ(0u, sends[0].qualifier());
    EXPECT_EQ(2u, sends[1].qualifier());
    // Channel 3 went out with qualifier 2, so the unit must hold the table under number 2.
    EXPECT_EQ(Bytes(table, table + 256), unit().gammaTable(2));
}

TEST_F(SecondFamilyOnUnit, PaperFeedAndTheTransparencyLight) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    ASSERT_TRUE(scanner->DoPaperFeed());
    EXPECT_EQ("CMD 31 02", Joined(Exchanges()));
    // No accessory reported: no light.
    EXPECT_FALSE(scanner->FlatbedTransLightSwitch(0));

    // Mode 0 sets light 4 and mode 2 sets light 3. Mode 1 is refused, and the -1 shows that the
    // unit was never told to change its light.
    const struct {
        uint32_t mode;
        bool result;
        int light;
    } cases[] = {{0, true, 4}, {2, true, 3}, {1, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each mode gets a fresh unit, so a light set by the previous case cannot hide a missing
        // command. The accessory bit has to be there before the scanner is identified.
        auto withLight = Ready(7, [](plt470sim::UnitConfig& u) {
            u.inquiry[kAccessoryByte] |= 0x80;
            u.accessorySecondState = true;
        });
        ASSERT_NE(nullptr, withLight);
        orv::LldScannerAbility ability{};
        ASSERT_TRUE(withLight->GetScannerAbilityEx(&ability));
        EXPECT_EQ(c.result, bool(withLight->FlatbedTransLightSwitch(c.mode)));
        EXPECT_EQ(c.light, Family().lightMode());
    }
}

// Model 12.

TEST_F(SecondFamilyOnUnit, ModelTwelveWritesTheFaxImageWithTheDefaultsFileValues) {
    const char* kFile = "c:\\TarvoInitNVRam.ini";
    // A file left behind by an earlier run would replace the built-in defaults that the first part
    // expects.
    DeleteFileA(kFile);
    const std::vector<uint8_t> record = kestreltest::NvmRecord(41, "FAX UNIT");
    {
        SCOPED_TRACE("no defaults file");
        auto scanner = Ready(12);
        ASSERT_NE(nullptr, scanner);
        ASSERT_TRUE(scanner->InitializeNVM(AsNvm(record)));
        SYSTEMTIME now;
        GetLocalTime(&now);
        EXPECT_EQ(kestreltest::DefaultFaxImage(now.wMonth, now.wDay, now.wYear, record.data() + 4), Family().nvm());
        const std::vector<std::string> log = Exchanges();
        // Date and text are already part of this image, so the four extra entries seen with model
        // 7 are absent.
        ASSERT_EQ(32u, log.size());  // the image alone, in 16 pieces
    }
    {
        SCOPED_TRACE("values from the defaults file");
        ASSERT_TRUE(WritePrivateProfileStringA("TarvoNVRamDefault", "RECEIVE_THRESHOLD", "-40", kFile));
        ASSERT_TRUE(WritePrivateProfileStringA("TarvoNVRamDefault", "TarvoUse_0x25C", "90", kFile));
        ASSERT_TRUE(WritePrivateProfileStringA("TarvoNVRamDefault", "Entries_wroted", "4660", kFile));
        ASSERT_TRUE(WritePrivateProfileStringA("TarvoNVRamDefault", "FAX_DEBUG_MASK", "not a number", kFile));
        ASSERT_TRUE(WritePrivateProfileStringA("Tarvo NVRam", "Delay_min", "30", kFile));
        auto scanner = Ready(12);
        ASSERT_NE(nullptr, scanner);
        const bool written = scanner->InitializeNVM(AsNvm(record));
        // Deleted before the result is asserted, because a fatal failure would leave the test and
        // let the file change the defaults of later ones.
        DeleteFileA(kFile);
        ASSERT_TRUE(written);
        // -40 is stored as a 32-bit value with the low byte first, D8 FF FF FF.
        EXPECT_EQ("D8 FF FF FF", ToHex(Nvm(1300, 4)));
        EXPECT_EQ(90, Nvm(604, 1)[0]);
        // The four bytes just before address 604 stay FF, so the value 90 was written as a single
        // byte in its own place.
        EXPECT_EQ("FF FF FF FF", ToHex(Nvm(600, 4)));
        // 4660 is 0x1234, stored as 16 bits with the low byte first.
        EXPECT_EQ("34 12", ToHex(Nvm(1204, 2)));
        EXPECT_EQ(30, Nvm(1216, 1)[0]);
        EXPECT_EQ("00 00 00 00", ToHex(Nvm(1788, 4)));  // no number: the default
    }
}

// GETNVRAMDATA under HKLM "Software\Holmvard\TWAIN": the image sent and the NVM read back go to two files.
TEST_F(SecondFamilyOnUnit, ModelTwelveKeepsTheImageAndTheNvmReadBackWhenAskedTo) {
    const char* kSent = "c:\\SendNVRamData.txt";
    const char* kRead = "c:\\NVRamDataFromScanner.txt";
    DeleteFileA("c:\\TarvoInitNVRam.ini");
    DeleteFileA(kSent);
    DeleteFileA(kRead);
    HKEY key = nullptr;
    DWORD created = 0;
    // Writing here needs rights to the machine part of the registry. `created` records whether the
    // key was there before, which decides the cleanup.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Holmvard\\TWAIN", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, &created));
    const DWORD on = 1;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "GETNVRAMDATA", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4));
    auto scanner = Ready(12);
    // The temporary record lives until the end of this statement and so outlasts the call. A null
    // scanner only makes the result false, so the registry cleanup below still runs before the
    // test can stop.
    const bool written = scanner && scanner->InitializeNVM(AsNvm(kestreltest::NvmRecord(40, "KEPT")));
    RegDeleteValueA(key, "GETNVRAMDATA");
    RegCloseKey(key);
    // The key is removed only if this test made it; one that already existed may hold other
    // settings.
    if (created == REG_CREATED_NEW_KEY) RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Holmvard\\TWAIN");
    ASSERT_TRUE(written);
    auto readFile = [](const char* path) {
        std::vector<uint8_t> bytes;
        // A file that cannot be opened gives an empty vector, which cannot equal the 2048 bytes of
        // NVM, so a missing file fails the comparison.
        if (FILE* f = std::fopen(path, "rb")) {
            uint8_t buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        return bytes;
    };
    const Bytes nvm = Family().nvm();
    EXPECT_EQ(nvm, readFile(kSent));
    EXPECT_EQ(nvm, readFile(kRead));
    const std::vector<std::string> log = Exchanges();
    // The 32 entries of the image are followed by an address of 0 and one READ of all 2048 bytes,
    // which is the content of the second file.
    ASSERT_EQ(34u, log.size());
    EXPECT_EQ("SEND D0 q0 00 00|READ 69 b3=0 2048", log[32] + "|" + log[33]);
    DeleteFileA(kSent);
    DeleteFileA(kRead);
}

TEST_F(SecondFamilyOnUnit, ModelTwelvePressesTheKeySequenceOfACheckedRequest) {
    auto scanner = Ready<CScannerModel12>(12);
    ASSERT_NE(nullptr, scanner);
    // Byte 1 chooses item 2, byte 2 the sub-choice 1, and byte 3 is the number 7, pressed as the
    // two digits 0 and 7 before start.
    const uint8_t request[4] = {4, 2, 1, 7};
    ASSERT_TRUE(scanner->SetSimulatePushButton(request));
    std::vector<uint16_t> pressed;
    // Held in a named object so that the state outlives the loop over its keys.
    const plt470sim::SecondFamily family = Family();
    for (const plt470sim::PanelKeyPress& key : family.keys()) {
        EXPECT_FALSE(key.buttonId);
        pressed.push_back(key.code);
    }
    const std::vector<uint16_t> expected = {
        0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB,
        0xFBFE, 0xFBFE, 0xEFEF,  // the opening
        0xFBF7, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFB, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFE,  // item 2
        0xFBF7, 0xFBFE, 0xFBFB, 0xFBFE, 0xFBFE,  // sub-choice 1
        0xF7F7, 0xFBBF, 0xEFFB};                 // 0, 7, start
    EXPECT_EQ(expected, pressed) << Joined(Exchanges());

    // Each request spoils one byte of the valid one: 3 in byte 0, item 5, sub-choice 4. The check
    // has to cover the whole request before the first key, or the panel would be left halfway
    // through a sequence.
    for (const auto& bad : {std::vector<uint8_t>{3, 2, 1, 7}, std::vector<uint8_t>{4, 5, 1, 7},
                            std::vector<uint8_t>{4, 2, 4, 7}}) {
        SCOPED_TRACE(ToHex(bad));
        unit().clearCommandLog();
        EXPECT_FALSE(scanner->SetSimulatePushButton(bad.data()));
        EXPECT_EQ(kError151, Error(*scanner));
        EXPECT_TRUE(Exchanges().empty());  // nothing is pressed for a refused request
    }
}

TEST_F(SecondFamilyOnUnit, ModelTwelveReadsThePanelTableOncePerProcessAndEveryObjectUsesIt) {
    // The table is kept per process, so an object in an earlier test may already have read it.
    // Forgetting it makes the READ of type 0x6D appear in this log.
    CScannerModel12::ForgetPanelTable();
    {
        auto first = Ready<CScannerModel12>(12);
        ASSERT_NE(nullptr, first);
        ASSERT_TRUE(first->SendButtonID(0xF7F7));
        EXPECT_EQ("READ 6D b3=0 40|SEND 6E q0 F7 F7", Joined(Exchanges()));
        ASSERT_EQ(1u, Family().keys().size());
        EXPECT_TRUE(Family().keys()[0].buttonId);
    }
    // A later object does not read the table again, and still knows the text's length.
    auto second = Ready<CScannerModel12>(12);
    ASSERT_NE(nullptr, second);
    char text[80] = {};
    ASSERT_TRUE(second->GetLCDText(text));
    // The 25 bytes are 16 for the first line, one between the lines and 8 for "LINE TWO", which
    // therefore starts at 17.
    EXPECT_EQ("READ 6E b3=1 25", Joined(Exchanges()));
    EXPECT_EQ("LINE ONE        ", std::string(text, 16));
    EXPECT_EQ("LINE TWO", std::string(text + 17));
}

TEST_F(SecondFamilyOnUnit, ModelTwelveRefusesAnLcdLengthBeyondTheCallersRoom) {
    CScannerModel12::ForgetPanelTable();
    // Bytes 4 and 5 of the table hold the text length, high byte first. GetLCDText takes no size
    // from its caller, so 81 is one byte more than the 80 it may fill, and it must refuse before
    // reading the text.
    auto scanner = Ready<CScannerModel12>(12, [](plt470sim::UnitConfig& c) {
        c.secondFamily.panelTable[4] = 0;
        c.secondFamily.panelTable[5] = 81;
    });
    ASSERT_NE(nullptr, scanner);
    std::vector<char> text(80, 'x');
    EXPECT_FALSE(scanner->GetLCDText(text.data()));
    EXPECT_EQ(kError151, Error(*scanner));
    EXPECT_EQ("READ 6D b3=0 40", Joined(Exchanges()));
    // The altered length of 81 would otherwise stay in the process and be used by later model 12
    // objects.
    CScannerModel12::ForgetPanelTable();
}

TEST_F(SecondFamilyOnUnit, ModelTwelveSendsThePrintableAreaWithItsFirstFourValuesBigEndian) {
    auto scanner = Ready<CScannerModel12>(12);
    ASSERT_NE(nullptr, scanner);
    // The first four values are swapped, so 0x0102 goes out as 01 02. The last two go out as they
    // lie in memory, low byte first, so 0x0A09 goes out as 09 0A. Correct handling of both groups
    // gives twelve rising bytes.
    const uint16_t area[6] = {0x0102, 0x0304, 0x0506, 0x0708, 0x0A09, 0x0C0B};
    ASSERT_TRUE(scanner->SendPrintableArea(const_cast<uint16_t*>(area)));
    EXPECT_EQ("01 02 03 04 05 06 07 08 09 0A 0B 0C", ToHex(Family().printableArea()));
}

TEST_F(SecondFamilyOnUnit, TheUnitRefusesDataTypesOfOtherModels) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    const uint8_t key[2] = {0xF7, 0xF7};
    // A result of 1 would mean success. The unit must refuse this type for model 7 although it
    // accepts it in the role of model 12.
    EXPECT_NE(1, scanner->Transport()->Send10Ex(0x6E, 3, 0, 2, key));  // model 12's alone
    uint8_t background[64];
    uint32_t length = sizeof(background), residual = 0;
    EXPECT_NE(1, scanner->Transport()->Read10(0x9B, &length, 0, background, &residual));  // the first family's
    int refused = 0;
    for (const CommandRecord& r : unit().commandLog())
        if (r.opcode() == op::kSend10 || r.opcode() == op::kRead10) {
            EXPECT_EQ(0x20, r.sense.asc) << r.describe();
            ++refused;
        }
    // Without this count the loop would pass on an empty log, for instance if the driver had
    // refused the calls itself.
    EXPECT_EQ(2, refused);
}

TEST_F(SecondFamilyOnUnit, RegistrationAnswersFalseOverUsb) {
    auto scanner = Ready(7);
    ASSERT_NE(nullptr, scanner);
    uint8_t request[17] = {1};
    EXPECT_FALSE(scanner->SendRegisterInfoStatus(request));
}

// Registration over the network, on the networked unit (loopback TCP).
TEST(SecondFamilyNetwork, RegistrationSendsItsKindAndRecordOnTheRegisterPort) {
    // Declared before the network side and the scanner, both of which use it, so that it is
    // destroyed last.
    plt470sim::SimulatedUnit unit;
    plt470sim::NetworkedUnit net(unit, 64110, 2);
    ASSERT_TRUE(net.start()) << net.error();
    // Built directly on a network transport, without the model switch or InitializeScanner;
    // registration needs neither.
    CScannerModel7 scanner(std::make_unique<CNetScanTransport2>("127.0.0.1", 64110));
    uint8_t request[17] = {1, 'R', 'E', 'G'};
    EXPECT_TRUE(scanner.SendRegisterInfoStatus(request));
    // Byte 0 is the kind: 1 registers, 2 releases, and 3 is refused.
    request[0] = 2;
    EXPECT_TRUE(scanner.SendRegisterInfoStatus(request));
    request[0] = 3;
    EXPECT_FALSE(scanner.SendRegisterInfoStatus(request));
    // The release asks for no answer: the unit notes it when its thread has read it.
    std::vector<std::string> events = net.events();
    // Waits in steps of 50 ms for at most 5 s and stops as soon as two events are there. Comparing
    // at once could miss the release.
    for (int waited = 0; events.size() < 2 && waited < 5000; waited += 50) {
        Sleep(50);
        events = net.events();
    }
    // The comparison covers the whole list, so it also shows that the order was kept and that the
    // refused kind 3 left no event.
    EXPECT_EQ((std::vector<std::string>{"register", "release"}), events);
    net.stop();
}
