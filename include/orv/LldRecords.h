// Records that cross the low-level device driver's API (kestrel): host byte order
// at the API, big-endian on the wire where the unit stores them.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

#pragma pack(push, 1)

// Scan parameters handed to SetScanParameter. Geometry in 1/300 inch.
struct LldScanParameter {
    uint16_t Left;
    uint16_t Top;
    uint16_t Width;
    uint16_t Length;
    uint16_t PixelNum;        // pixels per line
    uint16_t LineNum;         // lines
    uint8_t ScanMode;         // 0 lineart, 1 halftone, 2 gray, 3 gray (three channels), 4 colour
    uint8_t Source;           // 0 glass, 1 feeder, 2 accessory, 4 two-sided, 5 (window byte 57 bit 3)
    uint8_t BitsPerPixel;     // 1, 4, 8, 16, 24 or 48
    uint8_t WindowByte42;     // ORed into window byte 42
    int8_t Contrast;          // -128..127
    int8_t Brightness;        // -128..127
    uint8_t HalftonePattern;  // 1-based
    uint8_t WindowByte43;
    uint8_t WindowByte44;
    uint8_t MonoChannel;      // 0..3 for one-channel scans
    uint8_t Negative;         // nonzero: reversed image
    uint8_t Reserved23;
    uint16_t ExtScanParam;    // see kExtScan* below
    int16_t RedPercent;
    int16_t GreenPercent;
    int16_t BluePercent;
    uint16_t XRes;            // dots per inch
    uint16_t YRes;
    uint8_t Reserved36[8];
    uint8_t WindowByte61;     // the flatbed model sets it to 1 in the caller's record
    uint8_t BackScan;         // 1: rear side
    uint8_t BackScanDirection;
    uint8_t Reserved47[14];
    uint8_t WindowByte50;
    uint8_t BatchRequest;     // nonzero asks for batch mode
    int16_t WindowBytes34;    // copied to window bytes 34-35
    uint8_t Reserved65[4];
};
ORV_CHECK_SIZE(LldScanParameter, 69);
ORV_CHECK_OFFSET(LldScanParameter, ScanMode, 12);
ORV_CHECK_OFFSET(LldScanParameter, ExtScanParam, 24);
ORV_CHECK_OFFSET(LldScanParameter, XRes, 32);
ORV_CHECK_OFFSET(LldScanParameter, WindowByte61, 44);
ORV_CHECK_OFFSET(LldScanParameter, WindowByte50, 61);
ORV_CHECK_OFFSET(LldScanParameter, WindowBytes34, 63);

constexpr uint16_t kExtScanValid = 0x8000;          // the extended fields are valid
constexpr uint16_t kExtScanControlOption = 0x4000;  // with kExtScanValid
constexpr uint16_t kExtScanModelOption = 0x0800;    // with kExtScanValid
constexpr uint16_t kExtScanSkipCalibration = 0x0020;

// What the unit can do, derived from its INQUIRY data (GetScannerAbilityEx).
struct LldScannerAbility {
    char Vendor[12];
    char Product[20];
    char Revision[6];
    uint8_t Reserved38[2];
    char InterfaceName[12];
    char SecondInterfaceName[8];
    uint8_t Inquiry65[8];
    uint32_t CapabilityFlags;
    uint32_t FeatureFlags;
    uint8_t Reserved76[4];
    uint16_t Limit1;          // must be above 1900
    uint16_t Limit2;          // must be above 2550
    uint16_t LineWidth300;    // line width in pixels at 300 dpi
    uint16_t Inquiry87;
    uint16_t Inquiry89;
    uint16_t Inquiry40[4];    // INQUIRY 40-47, or INQUIRY 38 x 100
    uint16_t Word98;
    uint16_t AdfBits;         // INQUIRY 62, with 0x4 for INQUIRY 94 bit 5
    uint8_t Reserved102[2];
    uint8_t Inquiry60;
    uint8_t Inquiry61;
    uint8_t HalftonePatternCount;
    uint8_t Inquiry64;
    uint8_t PixelStepLineart;  // lineart and halftone
    uint8_t PixelStepGray;
    uint8_t PixelStepColor;
    uint8_t Inquiry58;
    uint8_t Inquiry59;
    uint8_t Inquiry56;
    uint32_t ExtraFlags1;
    uint32_t ExtraFlags2;
    uint16_t Inquiry77;
    uint16_t Inquiry79;
    uint16_t WhiteTarget;
    uint8_t ButtonCount;
    uint8_t Reserved129[13];
};
ORV_CHECK_SIZE(LldScannerAbility, 142);
ORV_CHECK_OFFSET(LldScannerAbility, InterfaceName, 40);
ORV_CHECK_OFFSET(LldScannerAbility, CapabilityFlags, 68);
ORV_CHECK_OFFSET(LldScannerAbility, Limit1, 80);
ORV_CHECK_OFFSET(LldScannerAbility, Inquiry40, 90);
ORV_CHECK_OFFSET(LldScannerAbility, Word98, 98);
ORV_CHECK_OFFSET(LldScannerAbility, Inquiry60, 104);
ORV_CHECK_OFFSET(LldScannerAbility, PixelStepLineart, 108);
ORV_CHECK_OFFSET(LldScannerAbility, ExtraFlags1, 114);
ORV_CHECK_OFFSET(LldScannerAbility, WhiteTarget, 126);
ORV_CHECK_OFFSET(LldScannerAbility, ButtonCount, 128);

constexpr uint32_t kCapColorPercent = 0x2;           // colour percentages accepted
constexpr uint32_t kCapNoGammaCopyInBatch = 0x1000000;
constexpr uint32_t kCapNoWindowCopyInBatch = 0x2000000;
constexpr uint32_t kExtra1BatchAbility = 0x80000;

// The older, 44-byte ability record (GetScannerAbility).
struct LldScannerAbilityOld {
    char Product[8];
    char Revision[4];
    uint16_t Inquiry89;
    uint16_t Inquiry44;
    uint16_t Inquiry46;
    uint8_t Byte18;     // 0x89
    uint8_t Byte19;     // 1
    uint8_t Byte20;     // 0xA0
    uint8_t Inquiry62;
    uint16_t Limit1;
    uint16_t Limit2;
    uint16_t LineWidth300;
    uint16_t Inquiry87;
    uint8_t Byte30;
    uint8_t PatternSum;  // INQUIRY 63 + INQUIRY 64
    uint8_t Byte32;
    uint8_t Byte33;
    uint16_t Inquiry77;
    uint16_t Inquiry79;
    uint8_t Reserved38[6];
};
ORV_CHECK_SIZE(LldScannerAbilityOld, 44);
ORV_CHECK_OFFSET(LldScannerAbilityOld, Limit1, 22);
ORV_CHECK_OFFSET(LldScannerAbilityOld, Inquiry77, 34);

// The unit's non-volatile memory (128 bytes; big-endian in the unit).
struct NvmData {
    uint32_t Value0;
    uint32_t Value4;
    uint32_t Value8;
    uint32_t TotalCounter;
    uint16_t EdgeKind0[2];   // 16, 18
    uint16_t LeadingEdge;    // 20 (edge data, kind 1)
    uint16_t SideEdge;       // 22 (edge data, kind 1)
    uint16_t EdgeKind5[2];   // 24, 26
    uint16_t Month;          // 28
    uint16_t Day;            // 30
    uint16_t Year;           // 32
    uint16_t Words34[5];     // 34..42
    uint8_t Byte44;
    uint8_t Byte45;
    char SerialNumber[24];   // 46
    uint16_t Word70;
    uint16_t PowerOffTime;   // 72
    uint8_t Bytes74[11];
    uint16_t OddWords85[6];  // 85, 87, .. 95
    uint32_t Value97;
    uint8_t Bytes101[27];
};
ORV_CHECK_SIZE(NvmData, 128);
ORV_CHECK_OFFSET(NvmData, EdgeKind0, 16);
ORV_CHECK_OFFSET(NvmData, Month, 28);
ORV_CHECK_OFFSET(NvmData, SerialNumber, 46);
ORV_CHECK_OFFSET(NvmData, PowerOffTime, 72);
ORV_CHECK_OFFSET(NvmData, OddWords85, 85);
ORV_CHECK_OFFSET(NvmData, Value97, 97);

// InitialButton's output.
struct ButtonInfo {
    uint32_t Flags;        // 3
    uint16_t ButtonCount;  // LldScannerAbility::ButtonCount
};
ORV_CHECK_SIZE(ButtonInfo, 6);

// ReadPushButton's output: the first 7 bytes of the unit's button status.
struct ButtonStatus {
    uint8_t Pressed;       // bit 7 set while a button is pressed
    uint8_t ButtonNumber;
    uint8_t Rest[5];
};
ORV_CHECK_SIZE(ButtonStatus, 7);
constexpr uint8_t kButtonPressedBit = 0x80;

// GetBackImageInfo's output: the unit's three values in host order.
struct BackImageInfo {
    uint32_t Value[3];
};
ORV_CHECK_SIZE(BackImageInfo, 12);

#pragma pack(pop)

}  // namespace orv
