// The unit's firmware image format, SEND 0x86 qualifier 2's checks, and the
// state folder that keeps NVM, image and write count across a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "BigEndian.h"
#include "Crc32.h"
#include "FirmwareImage.h"
#include "UnitHarness.h"
#include "UnitState.h"

using namespace plt470sim;

namespace {
// Revision "1.06", code DE AD BE EF, laid out by hand; its CRC-32 comes from
// another implementation.
const Bytes kGoldenImage = {
    0x4E, 0x56, 0x46, 0x57, 0x00, 0x18, 0x00, 0x01, 0x31, 0x2E, 0x30, 0x36, 0x00, 0x00, 0x00, 0x20,
    0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x04, 0xDE, 0xAD, 0xBE, 0xEF, 0x21, 0x54, 0x1E, 0x86,
};

// A missing file reads as empty, so a comparison or a decode fails in the test instead of throwing
// here. Binary mode keeps the bytes as they are on Windows too.
Bytes readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Replaces the whole content, so a shorter file keeps no tail of the old one. The stream closes on
// return, and the data can be read back at once.
void writeFile(const std::string& path, const Bytes& data)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// The product revision is the four characters at bytes 32-35 of the INQUIRY data, the revision of
// the image the unit runs, which may differ from the one it has stored.
std::string revisionOf(Unit& unit)
{
    Bytes inquiry = unit.run({op::kInquiry, 0, 0, 0, 96}).dataIn;
    return std::string(inquiry.begin() + 32, inquiry.begin() + 36);
}

// Reads a 32-bit field of READ 0x6A. The tests use offset 6, the stored image's length, and offset
// 14, the write count.
std::uint32_t flashInfoField(Unit& unit, unsigned offset)
{
    return readBe32(&unit.read(0x6A, 40).dataIn[offset]);
}

// A folder of its own for one test, removed at its end.
struct Folder {
    std::filesystem::path path;
    // Clears what an aborted run may have left but does not make the folder: the unit does that at
    // its start. The names are fixed, so each test passes a different one.
    explicit Folder(const char* name) : path(std::filesystem::temp_directory_path() / name)
    {
        std::filesystem::remove_all(path);
    }
    // Declare the Folder before any unit that uses it, so that the unit is gone by the time the
    // files are removed.
    ~Folder() { std::filesystem::remove_all(path); }
    std::string string() const { return path.string(); }
    std::string stateFile() const { return (path / "unit.state").string(); }
};

UnitConfig withState(const Folder& folder)
{
    UnitConfig config;
    config.stateFolder = folder.string();
    return config;
}
}  // namespace

TEST(Crc32, MatchesTheCheckValues)
{
    const std::string nine = "123456789";
    // 0xCBF43926 is the published check value of the common CRC-32 for these nine digits.
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(nine.data()), nine.size()), 0xCBF43926u);
    EXPECT_EQ(crc32(nullptr, 0), 0u);
    // The check value covers everything before itself: the first 28 of the 32 bytes, with the
    // result in the last four.
    EXPECT_EQ(crc32(kGoldenImage.data(), kGoldenImage.size() - 4), 0x21541E86u);
}

TEST(FirmwareImage, BuiltImageIsTheDocumentedLayout)
{
    EXPECT_EQ(buildFirmwareImage("1.06", Bytes{0xDE, 0xAD, 0xBE, 0xEF}), kGoldenImage);
    auto info = checkFirmwareImage(kGoldenImage);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->revision, "1.06");
    EXPECT_EQ(info->codeOffset, 24u);
    EXPECT_EQ(info->codeLength, 4u);
    // A longer revision is cut, a shorter one padded with blanks.
    EXPECT_EQ(checkFirmwareImage(buildFirmwareImage("2.10beta", 8))->revision, "2.10");
    EXPECT_EQ(checkFirmwareImage(buildFirmwareImage("7", 8))->revision, "7   ");
}

TEST(FirmwareImage, EveryRuleIsChecked)
{
    using Edit = std::function<void(Bytes&)>;
    // Makes an edit that overwrites one field. The inner capture is by value because the edit runs
    // later, in the loop, when `at` and `v` are gone.
    auto set32 = [](unsigned at, std::uint32_t v) { return Edit([=](Bytes& b) { writeBe32(&b[at], v); }); };
    auto set16 = [](unsigned at, std::uint32_t v) { return Edit([=](Bytes& b) { writeBe16(&b[at], v); }); };
    // Two pad bytes between header and code, and two after the code.
    Edit padded = [](Bytes& b) {
        // The image grows from 32 to 36 bytes: code now at 26-29, two pad bytes, check value at
        // 32. The length is written after both inserts because it is taken from the size, and the
        // code offset moves from 24 to 26.
        b.insert(b.begin() + 24, {0, 0});
        b.insert(b.end() - 4, {0, 0});
        writeBe32(&b[12], std::uint32_t(b.size()));
        writeBe32(&b[16], 26);
    };
    // The resealed rows have a fitting CRC-32, so only the rule named can refuse them. A code
    // length of 5 ends at 24 + 5 = 29, past the check value's start at 28; 0xFFFFFFFF added to 24
    // in 32 bits gives 23, which would seem to fit if the sum were allowed to wrap.
    struct Case {
        const char* name;
        Edit edit;
        bool reseal;  // write a fitting CRC-32 after the edit
        bool accepted;
    } cases[] = {
        {"as built", [](Bytes&) {}, false, true},
        {"pad bytes around the code", padded, true, true},
        {"revision of blanks and signs", [](Bytes& b) { std::copy_n("1 -~", 4, b.begin() + 8); }, true, true},
        {"a code byte changed", [](Bytes& b) { b[25] ^= 0x01; }, false, false},
        {"the check value changed", [](Bytes& b) { b.back() ^= 0x80; }, false, false},
        {"magic", [](Bytes& b) { b[0] = 'M'; }, true, false},
        {"format version 2", set16(6, 2), true, false},
        {"format version 0", set16(6, 0), true, false},
        {"header length 23", set16(4, 23), true, false},
        {"header length beyond the code offset", set16(4, 28), true, false},
        {"header length beyond the image", set16(4, 0xFFFF), true, false},
        {"image length one more than the data", set32(12, 33), true, false},
        {"image length one less than the data", set32(12, 31), true, false},
        {"data one byte short", [](Bytes& b) { b.pop_back(); }, false, false},
        {"a byte more after the check value", [](Bytes& b) { b.push_back(0); }, false, false},
        {"code offset inside the header", set32(16, 23), true, false},
        {"code length 0", set32(20, 0), true, false},
        {"code runs into the check value", set32(20, 5), true, false},
        {"code length wraps", set32(20, 0xFFFFFFFF), true, false},
        {"code offset wraps", set32(16, 0xFFFFFFF0), true, false},
        {"revision with a control character", [](Bytes& b) { b[9] = 0x07; }, true, false},
        {"revision with a byte above 0x7E", [](Bytes& b) { b[11] = 0x80; }, true, false},
    };
    for (const Case& c : cases) {
        Bytes image = kGoldenImage;
        c.edit(image);
        if (c.reseal)
            resealFirmwareImage(image);
        std::string why;
        EXPECT_EQ(checkFirmwareImage(image, firmware::kCapacity, &why).has_value(), c.accepted) << c.name;
        // The reason is given exactly when the image is refused: an accepted one must leave `why`
        // empty.
        EXPECT_EQ(why.empty(), c.accepted) << c.name << ": " << why;
    }
    // 27 bytes cannot hold the 24-byte header and the 4-byte check value; 28 can, but with no room
    // for code, which must be at least one byte.
    for (std::size_t size : {0, 1, 27, 28}) {
        Bytes cut(kGoldenImage.begin(), kGoldenImage.begin() + std::ptrdiff_t(std::min<std::size_t>(size, 32)));
        EXPECT_FALSE(checkFirmwareImage(cut)) << size << " bytes";
    }
}

TEST(FirmwareImage, MustFitTheFlash)
{
    // Header and check value around the code. Taking them off the wanted size makes the whole
    // image exactly that size, so the first two rows stand on either side of the limit.
    const std::size_t frame = 24 + 4;
    struct Case {
        std::size_t size;
        bool accepted;
    } cases[] = {{0x80000, true}, {0x80001, false}, {0x100000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(checkFirmwareImage(buildFirmwareImage("1.06", c.size - frame)).has_value(), c.accepted) << c.size;
    // The capacity is the caller's to give.
    EXPECT_FALSE(checkFirmwareImage(kGoldenImage, 31));
    // The golden image has 32 bytes, so the capacity itself still fits.
    EXPECT_TRUE(checkFirmwareImage(kGoldenImage, 32));
}

TEST(FirmwareImage, WholeSendStoresOnlyACheckedImageAndRefusesWithoutAChange)
{
    Unit unit;
    const Bytes first = buildFirmwareImage("1.06", 0x2000, 1);
    ASSERT_EQ(unit.send(0x86, 2, first).status, kStatusGood);
    EXPECT_EQ(unit.core.storedFirmware(), first);
    // The length counts the whole image, header and check value included: 0x2000 + 28 = 8220
    // bytes.
    EXPECT_EQ(flashInfoField(unit, 6), first.size());
    EXPECT_EQ(flashInfoField(unit, 14), 1u);

    Bytes badCrc = buildFirmwareImage("1.07", 0x2000, 2);
    // Byte 100 lies in the code, which starts at 24, and the image is not resealed, so its check
    // value no longer fits.
    badCrc[100] ^= 0xFF;
    // Three kinds of refusal: a wrong check value, an image of 0x80000 - 27 + 28 = 0x80001 bytes,
    // one more than fits, and data without the magic.
    const Bytes refused[] = {badCrc, buildFirmwareImage("1.07", 0x80000 - 27), Bytes(0x1000, 0x5A)};
    for (const Bytes& image : refused) {
        // Key 5 with 0x26 is an illegal request for an invalid field in the parameter list. The
        // image stored before has to survive each refusal.
        expectSense(unit.send(0x86, 2, image), 5, 0x26, 0);
        EXPECT_EQ(unit.core.storedFirmware(), first);
        EXPECT_EQ(flashInfoField(unit, 6), first.size());
        EXPECT_EQ(flashInfoField(unit, 14), 1u) << "a refused image is no write";
    }
    // The unit runs its image from the next start on.
    EXPECT_EQ(revisionOf(unit), "1.05");
}

TEST(UnitStateFile, LayoutAsDocumented)
{
    UnitState state;
    state.nvm.assign(kNvmLength, 0x11);
    // Four different bytes, so a wrong byte order would show in the count.
    state.firmwareWrites = 0x01020304;
    state.firmware = kGoldenImage;
    Bytes data = encodeUnitState(state);
    ASSERT_EQ(data.size(), 24u + 128 + 32 + 4);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "PLT470ST");
    EXPECT_EQ(readBe32(&data[8]), 1u);
    EXPECT_EQ(readBe32(&data[12]), 128u);
    EXPECT_EQ(readBe32(&data[16]), 0x01020304u);
    EXPECT_EQ(readBe32(&data[20]), 32u);
    EXPECT_EQ(data[24], 0x11);
    // The image starts after header and NVM, 24 + 128 = 152, and ends at 184, where the file's own
    // CRC-32 over those 184 bytes follows. The image keeps its inner check value as well.
    EXPECT_EQ(Bytes(data.begin() + 152, data.begin() + 184), kGoldenImage);
    EXPECT_EQ(readBe32(&data[184]), crc32(data.data(), 184));
}

TEST(UnitStateFile, RestartKeepsNvmImageAndWriteCount)
{
    Folder folder("plt470sim_state_restart");
    const Bytes image = buildFirmwareImage("2.01", 0x3000);
    Bytes nvm;
    {
        // The inner scope ends this unit before the next one starts on the same folder; what the
        // second knows can only have come from the file.
        Unit unit(withState(folder));
        EXPECT_EQ(revisionOf(unit), "1.05");
        ASSERT_EQ(unit.send(0xD0, 0, {0, 20}).status, kStatusGood);
        // The edges are big-endian 16-bit values, 0x0001 and 0x018F = 399, and end up in NVM bytes
        // 20-23.
        ASSERT_EQ(unit.send(0x85, 2, {0x00, 0x01, 0x01, 0x8F}).status, kStatusGood);  // edges 1 and 399
        ASSERT_EQ(unit.send(0x86, 2, image).status, kStatusGood);
        ASSERT_EQ(unit.send(0x86, 1, Bytes(0x100, 0x33)).status, kStatusGood);  // pieces: counted, not kept
        nvm = unit.core.nvm();
        EXPECT_EQ(readBe16(&nvm[20]), 1u);
        EXPECT_EQ(readBe16(&nvm[22]), 399u);
    }
    // The new file has taken the place of the old one, so nothing is left under the temporary
    // name.
    EXPECT_FALSE(std::filesystem::exists(folder.stateFile() + ".new"));
    Unit again(withState(folder));
    EXPECT_EQ(again.read(0x69, 128).dataIn, nvm);
    EXPECT_EQ(again.core.storedFirmware(), image);
    // The stored image becomes the running one at a start, which is why the revision below is now
    // 2.01.
    EXPECT_EQ(again.core.firmware(), image);
    // The whole image and the pieces make two writes, though the pieces did not replace the stored
    // image.
    EXPECT_EQ(flashInfoField(again, 14), 2u);
    EXPECT_EQ(revisionOf(again), "2.01");

    // Without the folder the unit starts as from the factory.
    Unit fresh;
    EXPECT_EQ(revisionOf(fresh), "1.05");
    EXPECT_TRUE(fresh.core.storedFirmware().empty());
}

TEST(UnitStateFile, DamagedFileStopsTheStartAndNamesIt)
{
    Folder folder("plt470sim_state_damaged");
    {
        Unit unit(withState(folder));
        // Gives the file an image, so that the damage below can hit each part of it: header, NVM,
        // image and check value.
        ASSERT_EQ(unit.send(0x86, 2, kGoldenImage).status, kStatusGood);
    }
    const Bytes good = readFile(folder.stateFile());
    ASSERT_EQ(good.size(), 24u + 128 + 32 + 4);

    using Edit = std::function<void(Bytes&)>;
    auto set32 = [](unsigned at, std::uint32_t v) { return Edit([=](Bytes& b) { writeBe32(&b[at], v); }); };
    // Resealing fixes the file's own CRC-32, so the rule named has to refuse the file. In the
    // bad-image row, byte size - 5 is the last byte of the stored image: the outer check passes
    // and the image's own one fails.
    struct Case {
        const char* name;
        Edit edit;
        bool reseal;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, false},
        {"cut in the header", [](Bytes& b) { b.resize(20); }, false},
        {"cut in the image", [](Bytes& b) { b.resize(b.size() - 10); }, false},
        {"a byte more", [](Bytes& b) { b.push_back(0); }, false},
        {"an NVM byte changed", [](Bytes& b) { b[30] ^= 1; }, false},
        {"magic", [](Bytes& b) { b[0] = 'X'; }, true},
        {"format version 2", set32(8, 2), true},
        {"NVM length 127", set32(12, 127), true},
        {"image length one less", set32(20, 31), true},
        {"image length wraps", set32(20, 0xFFFFFFF0), true},
        {"stored image with a bad CRC-32", [](Bytes& b) { b[b.size() - 5] ^= 1; }, true},
        {"larger than a state can be", [](Bytes& b) { b.resize(0x90000); }, false},
    };
    for (const Case& c : cases) {
        Bytes damaged = good;
        c.edit(damaged);
        // Needs at least four bytes, so the row that empties the file must not ask for it.
        if (c.reseal)
            writeBe32(&damaged[damaged.size() - 4], crc32(damaged.data(), damaged.size() - 4));
        writeFile(folder.stateFile(), damaged);
        try {
            Unit unit(withState(folder));
            // Reached only when the constructor did not throw. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << c.name << ": the unit started";
        } catch (const UnitStateError& error) {
            EXPECT_NE(std::string(error.what()).find(folder.stateFile()), std::string::npos)
                << c.name << ": " << error.what();
        }
        // A refused start must neither repair nor replace the file.
        EXPECT_EQ(readFile(folder.stateFile()), damaged) << c.name << ": the file is left as it was";
    }
    // The same folder works again with the undamaged bytes, so it was the damage that stopped each
    // start. Revision 1.06 comes from the golden image in the file.
    writeFile(folder.stateFile(), good);
    Unit unit(withState(folder));
    EXPECT_EQ(revisionOf(unit), "1.06");
}

TEST(UnitStateFile, EveryChangeIsSavedBeforeItsStatusOrNotTaken)
{
    Folder folder("plt470sim_state_saved");
    Unit unit(withState(folder));
    // Reads and decodes the file anew at each call, so it shows what is on disk at that moment and
    // not what the unit holds in memory.
    auto stored = [&] { return decodeUnitState(readFile(folder.stateFile())); };

    Bytes nvm = unit.core.nvm();
    nvm[22] = 0x2A;
    ASSERT_EQ(unit.send(0x85, 0, nvm).status, kStatusGood);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->nvm, nvm);
    ASSERT_EQ(unit.send(0xA5, 0, {0x00, 0x3C}).status, kStatusGood);  // power-off time, in the NVM
    // Keeps the test's own NVM in step with the unit's: 0x003C is 60.
    writeBe16(&nvm[nvm::kPowerOffTime], 60);
    EXPECT_EQ(stored()->nvm, nvm);
    ASSERT_EQ(unit.send(0x86, 2, kGoldenImage).status, kStatusGood);
    EXPECT_EQ(stored()->firmware, kGoldenImage);
    // The two NVM changes were saved to the same file but do not count as firmware writes.
    EXPECT_EQ(stored()->firmwareWrites, 1u);

    // The new file cannot be written: the command fails and nothing changes.
    const Bytes before = readFile(folder.stateFile());
    // A directory under the temporary name cannot be opened as a file, so each save fails at its
    // first step. Unlike a read-only folder, this also works when the tests run with administrator
    // rights.
    std::filesystem::create_directory(folder.stateFile() + ".new");
    Bytes other = nvm;
    other[20] = 0x77;
    // Key 4 with 0x44 is a hardware error, internal target failure. The command ends with it
    // instead of a good status, and the NVM in memory must still be the old one.
    expectSense(unit.send(0x85, 0, other), 4, 0x44);
    EXPECT_EQ(unit.core.nvm(), nvm);
    expectSense(unit.send(0x86, 2, buildFirmwareImage("3.00", 64)), 4, 0x44);
    EXPECT_EQ(unit.core.storedFirmware(), kGoldenImage);
    // Neither the image nor the count may run ahead of the file, or a restart would take back what
    // the host was told.
    EXPECT_EQ(flashInfoField(unit, 14), 1u);
    EXPECT_EQ(readFile(folder.stateFile()), before);

    // With the obstacle gone the same NVM is accepted: a failed save does not block later ones.
    std::filesystem::remove(folder.stateFile() + ".new");
    ASSERT_EQ(unit.send(0x85, 0, other).status, kStatusGood);
    EXPECT_EQ(stored()->nvm, other);
}

TEST(UnitStateFile, NvmFileAndStateFolderExcludeEachOther)
{
    Folder folder("plt470sim_state_both");
    UnitConfig config = withState(folder);
    config.nvmFile = (folder.path / "nvm.bin").string();
    // Each setting names a place to keep the NVM, and the constructor refuses the pair instead of
    // preferring one.
    EXPECT_THROW(UnitCore core(config), UnitStateError);
}
