// Factory contents of the simulated unit: INQUIRY reply, NVM, calibration.
#include <cstring>

#include "BigEndian.h"
#include "PageSource.h"
#include "UnitConfig.h"

namespace plt470sim {

namespace {
constexpr char kVendor[] = "NORVI   ";             // INQUIRY 8-15
constexpr char kProduct[] = "PLT-470         ";    // INQUIRY 16-31
constexpr char kRevision[] = "1.05";               // INQUIRY 32-35, the firmware version
constexpr std::uint8_t kPeripheralScanner = 0x06;
constexpr std::uint8_t kHundredsFallback = 12;     // byte 38 × 100 for the size fields
constexpr std::uint8_t kPixelStep = 8;             // colour, gray and lineart steps
constexpr std::uint8_t kHalftonePatterns = 4;
// The glass at 300 dpi: 2592 pixels a line, 3508 lines.
constexpr std::uint16_t kMaxWidth300 = kGlassWidth * 300 / 1200;
constexpr std::uint16_t kMaxLength300 = kGlassLength * 300 / 1200;
static_assert(kMaxWidth300 == 2592 && kMaxLength300 == 3508);
constexpr std::uint8_t kButtons = 3;
constexpr std::uint8_t kColourPercentBit = 0x80;  // byte 51 bit 7: red, green and blue percentages taken

constexpr char kSerial[] = "PLT470SIM0001";
constexpr std::uint32_t kFactoryCounter = 1000;    // pages scanned before shipping
constexpr std::uint16_t kFactoryPowerOff = 15;

constexpr std::uint16_t kCalibrationPixels = 2592;
constexpr std::uint8_t kCalibrationLines = 12;       // 4 per channel in colour
constexpr std::uint8_t kCalibrationStatusCalibrate = 1;
constexpr std::uint8_t kCalibrationFlags = 0x05;   // three-part shading, dark step
constexpr std::uint16_t kWhiteTarget = 0xE0;
constexpr std::uint16_t kDarkLimit = 0x10;
}  // namespace

UnitConfig::UnitConfig()
    : inquiry(defaultInquiry()), nvm(defaultNvm()), calibrationInfo(defaultCalibrationInfo())
{
}

Bytes defaultInquiry()
{
    Bytes data(kInquiryLength, 0);
    data[0] = kPeripheralScanner;
    data[2] = 0x02;  // SCSI-2
    data[3] = 0x02;  // response format
    data[4] = kInquiryLength - 5;
    std::memcpy(&data[8], kVendor, 8);
    std::memcpy(&data[16], kProduct, 16);
    std::memcpy(&data[32], kRevision, 4);
    data[38] = kHundredsFallback;
    data[inquiry::kColourPercent] = kColourPercentBit;
    data[54] = kPixelStep;
    data[55] = kPixelStep;
    data[57] = kPixelStep;
    data[63] = kHalftonePatterns;
    writeBe16(&data[inquiry::kLimit1], kMaxWidth300);
    writeBe16(&data[inquiry::kLimit2], kMaxLength300);
    writeBe16(&data[inquiry::kLineWidth300], kMaxWidth300);
    data[inquiry::kButtonCount] = kButtons;
    return data;
}

Bytes defaultNvm()
{
    Bytes data(kNvmLength, 0);
    writeBe32(&data[nvm::kTotalCounter], kFactoryCounter);
    std::memcpy(&data[nvm::kSerial], kSerial, sizeof(kSerial) - 1);
    writeBe16(&data[nvm::kPowerOffTime], kFactoryPowerOff);
    return data;
}

Bytes defaultCalibrationInfo()
{
    Bytes data(kCalibrationInfoLength, 0);
    writeBe16(&data[0], kCalibrationPixels);
    data[2] = 1;  // bytes per sample
    data[3] = kCalibrationLines;
    data[4] = kCalibrationStatusCalibrate;
    data[5] = kCalibrationFlags;
    for (int c = 0; c < 3; ++c) {
        writeBe16(&data[9 + 2 * c], kWhiteTarget);
        writeBe16(&data[15 + 2 * c], kDarkLimit);
    }
    return data;
}

}  // namespace plt470sim
