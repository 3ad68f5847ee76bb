// The second model family's flash, firmware and calibration state: the flash
// information's PRNU and debug-log sizes, the flash areas, the colour matrix, the convolution filter, the ASIC
// registers, the raw-data control and position delta, and a firmware SEND whose sum the unit checks before the file's version
// becomes its revision.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace plt470sim {

using Bytes = std::vector<std::uint8_t>;
struct Command;

struct FamilyFlashSetup {
    // Flash area 1 and the debug log (area 8); an empty log clears flag bit 3.
    Bytes areaOne;
    Bytes debugLog;
    bool downloadPossible = true;  // firmware status byte 0

    bool operator==(const FamilyFlashSetup&) const = default;
};

class FamilyFlash {
public:
    explicit FamilyFlash(FamilyFlashSetup setup = FamilyFlashSetup());

    // READ 0x6A's flag bit 3 and sizes C (bytes 10-13: `prnuBytes`, the
    // sensor's raw data) and D (14-17).
    void fillFlashInfo(std::uint8_t* info /* 40 bytes */, std::uint32_t prnuBytes);
    // The family's data types of this state; false for any other.
    bool read(Command& command);
    // `inquiry`: the unit's INQUIRY data, whose revision a new firmware sets.
    bool send(Command& command, Bytes& inquiry);

    // Firmware status byte 0.
    bool downloadPossible() const { return setup_.downloadPossible; }
    const Bytes& matrix() const { return matrix_; }
    const Bytes& convolution() const { return convolution_; }
    const Bytes& positionDelta() const { return delta_; }
    const Bytes& rawControl() const { return rawControl_; }
    std::optional<std::uint8_t> asicRegister(std::uint16_t reg) const;
    // Flash data sent for an area (SEND 0x86, qualifier = area), pieces joined.
    const Bytes& area(unsigned number) const;
    unsigned firmwareLoads() const { return firmwareLoads_; }

private:
    FamilyFlashSetup setup_;
    Bytes matrix_;
    Bytes convolution_;
    Bytes delta_;
    Bytes rawControl_;
    std::map<std::uint16_t, std::uint8_t> registers_;
    std::map<unsigned, Bytes> areas_;
    std::map<unsigned, std::uint32_t> cursors_;
    unsigned firmwareLoads_ = 0;
};

}  // namespace plt470sim
