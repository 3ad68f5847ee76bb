/*
 * Turns a unit's NVM, firmware image and write count into one checksummed byte block and back, and
 * keeps that block in a file in the state folder. Loading makes the folder if needed, reads the
 * file and hands the bytes to the decoder, whose reason for a refusal ends up in the thrown
 * UnitStateError. A missing file is no error: it gives an empty result. Replacing a file goes
 * through a second file beside it, so a failed write leaves the old contents in place.
 */
#include "UnitState.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "BigEndian.h"
#include "Crc32.h"
#include "FirmwareImage.h"
#include "UnitConfig.h"

namespace plt470sim {

using namespace state;

namespace {
std::optional<UnitState> refuse(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}
}  // namespace

Bytes encodeUnitState(const UnitState& unitState)
{
    Bytes data(kHeaderLength, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), data.begin());
    writeBe32(&data[8], kFormatVersion);
    writeBe32(&data[12], std::uint32_t(unitState.nvm.size()));
    writeBe32(&data[16], unitState.firmwareWrites);
    writeBe32(&data[20], std::uint32_t(unitState.firmware.size()));
    data.insert(data.end(), unitState.nvm.begin(), unitState.nvm.end());
    data.insert(data.end(), unitState.firmware.begin(), unitState.firmware.end());
    // Taken before the block grows by four, so the check value covers header, NVM and firmware but
    // not itself.
    std::uint32_t check = crc32(data.data(), data.size());
    data.resize(data.size() + 4);
    writeBe32(&data[data.size() - 4], check);
    return data;
}

std::optional<UnitState> decodeUnitState(const Bytes& data, std::string* why)
{
    // Must come first: it keeps the fixed header offsets and the trailing check value below within
    // the data.
    if (data.size() < kHeaderLength + 4)
        return refuse(why, "shorter than its header");
    const std::uint8_t* p = data.data();
    if (!std::equal(std::begin(kMagic), std::end(kMagic), p))
        return refuse(why, "not a state file");
    if (readBe32(p + 8) != kFormatVersion)
        return refuse(why, "unknown format version");
    std::uint64_t nvmLength = readBe32(p + 12);
    std::uint64_t firmwareLength = readBe32(p + 20);
    if (nvmLength != kNvmLength)
        return refuse(why, "NVM length is not 128");
    // The sum is 64-bit, so a firmware length such as 0xFFFFFFFF cannot wrap round to match a
    // small file. Equality also rules out trailing bytes.
    if (kHeaderLength + nvmLength + firmwareLength + 4 != data.size())
        return refuse(why, "lengths differ from the file's size");
    std::size_t body = data.size() - 4;
    if (crc32(p, body) != readBe32(p + body))
        return refuse(why, "CRC-32 does not match");
    UnitState unitState;
    unitState.firmwareWrites = readBe32(p + 16);
    auto nvmAt = data.begin() + kHeaderLength;
    unitState.nvm.assign(nvmAt, nvmAt + std::ptrdiff_t(nvmLength));
    unitState.firmware.assign(nvmAt + std::ptrdiff_t(nvmLength), data.begin() + std::ptrdiff_t(body));
    std::string imageWhy;
    // An empty image means none is stored and passes; any other must pass the image check even
    // though the CRC-32 already matched.
    if (!unitState.firmware.empty() && !checkFirmwareImage(unitState.firmware, firmware::kCapacity, &imageWhy))
        return refuse(why, "stored firmware image: " + imageWhy);
    return unitState;
}

std::string unitStatePath(const std::string& folder)
{
    return (std::filesystem::path(folder) / kFileName).string();
}

std::optional<UnitState> loadUnitState(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        throw UnitStateError("the state folder " + folder + " cannot be made");
    const std::string path = unitStatePath(folder);
    // Only a definite "not there" counts as a new unit; a failed query goes on to the checks
    // below.
    if (!std::filesystem::exists(path, error) && !error)
        return std::nullopt;
    // The largest state: header, NVM, a full flash and the check value.
    constexpr std::uintmax_t kLargest = kHeaderLength + kNvmLength + firmware::kCapacity + 4;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    // Checked before reading, so an oversized file is never pulled into memory.
    if (!error && size > kLargest)
        throw UnitStateError("the state file " + path + " is damaged: larger than a state can be");
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        throw UnitStateError("the state file " + path + " cannot be read");
    Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw UnitStateError("the state file " + path + " cannot be read");
    std::string why;
    std::optional<UnitState> unitState = decodeUnitState(data, &why);
    if (!unitState)
        throw UnitStateError("the state file " + path + " is damaged: " + why);
    return unitState;
}

bool replaceFileWith(const std::string& path, const Bytes& data)
{
    const std::string fresh = path + kNewFileSuffix;
    {
        std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size())))
            return false;
        // Closing flushes the buffered bytes, so a late write error shows here, before the rename,
        // where the destructor would hide it.
        file.close();
        if (!file)
            return false;
    }
    // Replaces an existing file at once (MoveFileEx with replacing on Windows).
    std::error_code error;
    std::filesystem::rename(fresh, path, error);
    return !error;
}

}  // namespace plt470sim
