// What the unit keeps across a restart in its state folder (--state DIR): the
// NVM (counters, edges), the stored firmware image and the firmware write
// count, in one file, "unit.state". Big-endian fields:
//
//   0   8  magic "PLT470ST"
//   8   4  format version (1)
//   12  4  NVM length (128)
//   16  4  firmware writes (READ 0x6A bytes 14-17)
//   20  4  firmware image length (0: none stored)
//   24     the NVM, then the firmware image (a checked image, FirmwareImage.h)
//   last 4 CRC-32 of every byte before it
//
// Every change is written to "unit.state.new" first, which then replaces the
// old file, so a stop at any moment leaves the old state or the new one.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "Relay.h"

namespace plt470sim {

namespace state {
constexpr char kMagic[8] = {'P', 'L', 'T', '4', '7', '0', 'S', 'T'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kHeaderLength = 24;
constexpr char kFileName[] = "unit.state";
constexpr char kNewFileSuffix[] = ".new";
}  // namespace state

struct UnitState {
    Bytes nvm;
    std::uint32_t firmwareWrites = 0;
    Bytes firmware;  // empty: none stored

    bool operator==(const UnitState& other) const
    {
        return nvm == other.nvm && firmwareWrites == other.firmwareWrites && firmware == other.firmware;
    }
};

// A state folder that cannot be used: the unit does not start.
class UnitStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Bytes encodeUnitState(const UnitState& state);
// The state when the file's bytes keep every rule; else none and `why`.
std::optional<UnitState> decodeUnitState(const Bytes& data, std::string* why = nullptr);

// The state file of `folder`.
std::string unitStatePath(const std::string& folder);
// The folder's state: none when it holds no state file yet (the folder is
// made when missing). Throws UnitStateError, naming the file, when the file
// cannot be read or is damaged.
std::optional<UnitState> loadUnitState(const std::string& folder);
// Writes `data` to `path` + ".new" and puts that file in the place of `path`.
// False when any step failed (the old file then stays).
bool replaceFileWith(const std::string& path, const Bytes& data);

}  // namespace plt470sim
