/*
 * Carries out the READ and SEND data types that reach one model family's flash areas, calibration
 * data and registers. UnitCore::familyCommand is the way in: it hands a READ(10) or SEND(10) to
 * the FamilyFlash object, whose read and send switch on the data type in CDB byte 2. They return
 * false for a type that is not theirs and true for one they answered, and a refused command counts
 * as answered. Reads of a flash area go on from a cursor kept per area; READ 0x6A clears these
 * cursors through fillFlashInfo, so the next read of an area starts at its first byte.
 */
#include "FamilyFlash.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "BigEndian.h"
#include "CommandRecord.h"
#include "UnitCore.h"

namespace plt470sim {

namespace {
constexpr std::uint8_t kDebugLogFlag = 0x08;
constexpr std::uint32_t kPieceMax = 0x8000;   // READ 0x6B / SEND 0x86 pieces
constexpr std::size_t kMatrixBytes = 18;
constexpr std::size_t kConvolutionBytes = 6;
constexpr std::size_t kDeltaBytes = 10;
constexpr std::size_t kRawControlBytes = 16;
constexpr std::size_t kRegisterBytes = 3;
constexpr std::size_t kSumBytes = 4;
constexpr std::size_t kFirmwareMax = 524288 + kSumBytes;
constexpr std::size_t kIdOffset = 16, kIdBytes = 16, kRevisionOffset = 32, kVersionAfterId = 16;
constexpr unsigned kAreaOne = 1, kAreaPanel = 2, kAreaDebugLog = 8;
const std::uint8_t kUnityMatrix[kMatrixBytes] = {4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0};

void refuse(Command& command, std::uint8_t asc = sense::kAscInvalidField)
{
    command.fail(sense::kKeyIllegalRequest, asc);
}

bool sized(Command& command, std::size_t length)
{
    // The length must match exactly: the callers store dataOut whole, and the 0xB0 case indexes
    // bytes 0 to 2 with no check of its own.
    if (command.dataOut.size() == length)
        return true;
    refuse(command);
    return false;
}

// Where the unit's own identity stands in the file (compared without regard
// to case), and the "d.dd" version 16 bytes after it.
std::optional<std::array<std::uint8_t, 4>> fileVersion(const Bytes& file, const Bytes& inquiry)
{
    std::string id(inquiry.begin() + kIdOffset, inquiry.begin() + kIdOffset + kIdBytes);
    // Trailing blanks and zeros are padding of the fixed 16-byte field; a file may hold the
    // identity without them.
    while (!id.empty() && (id.back() == ' ' || id.back() == '\0'))
        id.pop_back();
    // std::search finds an empty pattern at the very start, so bytes 16-19 of an unrelated file
    // would be tried as a version.
    if (id.empty())
        return std::nullopt;
    auto same = [](std::uint8_t a, char b) { return std::tolower(a) == std::tolower(std::uint8_t(b)); };
    auto at = std::search(file.begin(), file.end(), id.begin(), id.end(), same);
    // The 16 bytes count from the start of the match, not from the end of the trimmed identity, so
    // 16 + 4 = 20 bytes must be left for the copy below.
    if (at == file.end() || std::size_t(file.end() - at) < kVersionAfterId + 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> v;
    std::copy_n(at + kVersionAfterId, 4, v.begin());
    if (!std::isdigit(v[0]) || v[1] != '.' || !std::isdigit(v[2]) || !std::isdigit(v[3]))
        return std::nullopt;
    return v;
}
}  // namespace

FamilyFlash::FamilyFlash(FamilyFlashSetup setup)
    : setup_(std::move(setup)), matrix_(std::begin(kUnityMatrix), std::end(kUnityMatrix))
{
}

void FamilyFlash::fillFlashInfo(std::uint8_t* info, std::uint32_t prnuBytes)
{
    if (!setup_.debugLog.empty())
        info[1] |= kDebugLogFlag;
    writeBe32(info + 10, prnuBytes);
    writeBe32(info + 14, std::uint32_t(setup_.debugLog.size()));
    // Every area is read from its start again after the host has asked for the flash information.
    cursors_.clear();
}

std::optional<std::uint8_t> FamilyFlash::asicRegister(std::uint16_t reg) const
{
    auto it = registers_.find(reg);
    if (it == registers_.end())
        return std::nullopt;
    return it->second;
}

const Bytes& FamilyFlash::area(unsigned number) const
{
    // Gives the returned reference something lasting to point at when nothing was sent for the
    // area.
    static const Bytes kNone;
    auto it = areas_.find(number);
    return it == areas_.end() ? kNone : it->second;
}

bool FamilyFlash::read(Command& command)
{
    Bytes& in = command.dataIn;
    switch (command.cdb[2]) {
    case 0x6B: {  // flash areas other than the panel's, each read on from where it stopped
        const unsigned number = command.cdb[3];
        if (number == kAreaPanel)
            return false;
        if (in.size() > kPieceMax) {
            refuse(command);
            return true;
        }
        // Area 8 is the debug log from the setup, whatever was sent for that number. Area 1 shows
        // the setup's contents until the first SEND to it, then only what was sent. Any other area
        // without data is empty and reads as 0xFF throughout.
        const Bytes& source = number == kAreaDebugLog ? setup_.debugLog
                              : number == kAreaOne && area(kAreaOne).empty() ? setup_.areaOne : area(number);
        // Held by reference so that the position outlives this command. With a 10-byte log, two
        // READs of 8 give bytes 0-7, then bytes 8-9 and six times 0xFF; the cursor stops at 10.
        std::uint32_t& cursor = cursors_[number];
        for (auto& byte : in)
            byte = cursor < source.size() ? source[cursor++] : 0xFF;  // erased flash past the data
        return true;
    }
    case 0x83:  // colour matrix
        // matrix_ holds 18 bytes at all times, unity at first and then only what sized lets
        // through, so the assignment keeps the READ's length.
        if (in.size() != kMatrixBytes) {
            refuse(command);
            return true;
        }
        in = matrix_;
        return true;
    case 0xB0: {  // one ASIC register, named big-endian in bytes 4-5
        if (in.size() != 1) {
            refuse(command);
            return true;
        }
        const std::uint16_t reg = std::uint16_t(readBe16(command.cdb + 4));
        // A register that was never written reads as 0 here, while asicRegister itself reports it
        // as having no value.
        in[0] = asicRegister(reg).value_or(0);
        return true;
    }
    default:
        return false;
    }
}

bool FamilyFlash::send(Command& command, Bytes& inquiry)
{
    const Bytes& out = command.dataOut;
    const std::uint16_t qualifier = std::uint16_t(readBe16(command.cdb + 4));
    switch (command.cdb[2]) {
    case 0x83:
        // When the length is wrong, sized has already failed the command, so the case returns true
        // either way and matrix_ keeps its old value.
        if (sized(command, kMatrixBytes))
            matrix_ = out;
        return true;
    case 0x86:  // flash data by area; qualifier 0 is the panel's
        if (qualifier == 0)
            return false;
        if (out.empty() || out.size() > kPieceMax) {
            refuse(command);
            return true;
        }
        // Pieces are appended in the order they arrive: two of 0x8000 bytes make an area of
        // 0x10000.
        areas_[qualifier].insert(areas_[qualifier].end(), out.begin(), out.end());
        return true;
    case 0x88:
        if (sized(command, kDeltaBytes))
            delta_ = out;
        return true;
    case 0x89:
        if (sized(command, kConvolutionBytes))
            convolution_ = out;
        return true;
    case 0x93:
        if (sized(command, kRawControlBytes))
            rawControl_ = out;
        return true;
    case 0xB0:
        // Bytes 0-1 name the register, big-endian, and byte 2 is its value: 00 12 34 sets register
        // 0x0012 to 0x34.
        if (sized(command, kRegisterBytes))
            registers_[std::uint16_t(readBe16(&out[0]))] = out[2];
        return true;
    case 0x90: {  // firmware image, then its byte sum big-endian
        // More than 4 bytes are needed so that at least one image byte stands before the sum and
        // the subtraction below cannot wrap.
        if (!setup_.downloadPossible || out.size() <= kSumBytes || out.size() > kFirmwareMax) {
            refuse(command, sense::kAscInvalidParameter);
            return true;
        }
        const std::size_t size = out.size() - kSumBytes;
        // 32 bits are enough: 524288 bytes of 0xFF add up to 133693440. An image of 01 02 FF has
        // the sum 0x102 and must end in 00 00 01 02.
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < size; ++i)
            sum += out[i];
        if (sum != readBe32(&out[size])) {
            refuse(command, sense::kAscInvalidParameter);
            return true;
        }
        // Counts each image whose sum is right, also when no version is found in it and the
        // revision stays as it was.
        ++firmwareLoads_;
        const Bytes file(out.begin(), out.begin() + std::ptrdiff_t(size));
        if (auto version = fileVersion(file, inquiry); version && inquiry.size() >= kRevisionOffset + 4)
            std::copy(version->begin(), version->end(), inquiry.begin() + kRevisionOffset);
        return true;
    }
    default:
        return false;
    }
}

/* The second family's flash and calibration commands, before the family's
   other data types (SecondFamily) and the unit's general ones: READ 0x6A is the
   family's panel record with the PRNU and debug-log sizes added. The sensor's
   raw data (READ 0x70, 0x71 and the firmware status READ 0x90) is the general
   handlers', as for model 18. */
bool UnitCore::familyCommand(Command& command)
{
    const std::uint8_t opcode = command.cdb[0];
    if ((opcode != op::kRead10 && opcode != op::kSend10) || !familyFlash_)
        return false;
    if (opcode == op::kRead10 && command.cdb[2] == 0x6A) {
        // The general handler has to fill the panel record first, because fillFlashInfo only adds
        // its flag and sizes to it.
        read10(command);
        // fillFlashInfo writes up to byte 17 without knowing the length. A shorter or failed READ
        // goes without the sizes and leaves the area cursors alone.
        if (!command.failed && command.dataIn.size() >= 18)
            familyFlash_->fillFlashInfo(command.dataIn.data(), std::uint32_t(config_.sensorRaw.data.size()));
        return true;
    }
    return opcode == op::kRead10 ? familyFlash_->read(command) : familyFlash_->send(command, config_.inquiry);
}

}  // namespace plt470sim
