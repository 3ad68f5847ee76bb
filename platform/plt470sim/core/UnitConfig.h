// How a simulated unit is set up when it starts. Everything here can also be
// changed while it runs (SimulatedUnit::configure).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FamilyFlash.h"
#include "PageSource.h"
#include "Relay.h"
#include "SecondFamilySetup.h"

namespace plt470sim {

constexpr std::uint32_t kInquiryLength = 96;
constexpr std::uint32_t kNvmLength = 128;
constexpr std::uint32_t kCalibrationInfoLength = 32;

// How the information field of the end-of-page sense counts the image bytes.
enum class EndOfPageCount {
    Read,     // bytes of image data in the READ that reported the end
    Segment,  // bytes since the last READ that ended on a line boundary (both
              // READs of a split segment together)
};

// How a model's unit lays out its image lines (the flatbed unit: pixel order).
struct LineFormat {
    bool channelPlanes = false;   // 8-bit colour: all red, then all green, then all blue
    bool invertLineart = false;   // 1-bit line art: 1 is white
    bool invertHalftone = false;  // 1-bit halftone: 1 is white
    // At this resolution (0: none) the sensor's odd pixels trail the even ones
    // by `staggerLines` lines: line m carries the odd pixels of line m - staggerLines.
    std::uint16_t staggerResolution = 0;
    std::uint8_t staggerLines = 0;
};

struct UnitConfig {
    // Device file number the unit answers on (\\.\USBSCANn).
    unsigned deviceNumber = 0;
    // Numbers on which another still-image device answers (other identity).
    std::vector<unsigned> foreignNumbers;

    Bytes inquiry;          // 96-byte INQUIRY reply; defaultInquiry()
    Bytes nvm;              // 128-byte NVM contents at start; defaultNvm()
    std::string nvmFile;    // when set, NVM is loaded from and saved to this file
    // When set, the NVM, the stored firmware image and the firmware write
    // count live in this folder's state file (UnitState.h) across restarts;
    // not together with nvmFile.
    std::string stateFolder;
    Bytes calibrationInfo;  // 32-byte READ 0x60 reply; defaultCalibrationInfo()

    std::uint8_t lampState = 1;    // 0 off, 1 ready, 2 warming up
    unsigned lampWarmupMs = 0;     // after SEND 0xA0 1 from off: warming this long
    bool powerOnAttention = false; // first command gets UNIT ATTENTION, power on

    std::uint8_t endOfPageSenseKey = 0;   // with ASC 0x80 / ASCQ 0x04
    std::uint8_t lockSwitchSenseKey = 4;  // with ASC 0x15 / ASCQ 0x04
    // The driver reads the information as the bytes of its whole segment.
    EndOfPageCount endOfPageCount = EndOfPageCount::Segment;

    unsigned readDelayMs = 0;  // before each image READ delivers
    // Lines of the document per side, when shorter than the window (0: the
    // document fills the window). Reads past it report the end of the page.
    std::uint32_t documentLines = 0;
    // What lies on the glass; null is the built-in test page.
    std::shared_ptr<const PageSource> page;
    // The cover open in a lit room: the room's light on the glass, in raw
    // sensor levels at its top-left corner (ambientLevel, PageRenderer.h);
    // 0, the default: the cover closed. The back-side pass, with the lamp
    // off, reads that light alone.
    std::uint8_t ambientLight = 0;

    // Status read item 0: paper in the feeder. A SCAN of a feeder window
    // takes one of `feederPages`; the item answers 1 while paper is left
    // ("next page ready" between the pages of a batch).
    bool feederPaper = false;
    std::uint32_t feederPages = 0;
    std::uint8_t pinStatus = 0;       // status read item 4
    std::uint8_t paperSize[2] = {0, 0};  // status read item 1, reply bytes 5-6
    bool accessoryPresent = false;    // READ 0x64 byte 0 bit 0
    bool accessorySecondState = false;
    // The button status stays latched until READ 0xA1 reads it; else until
    // releaseButton().
    bool buttonLatchUntilRead = true;
    // Pixels of one raw sensor line (READ 0x99 bytes 0-1, READ 0x9A per channel).
    std::uint16_t rawLinePixels = 5400;

    // The device model the unit acts as (the driver's model index; 16 is the
    // flatbed unit). Set it with applyModel (ModelPersonality.h).
    unsigned model = 16;
    LineFormat lineFormat;

    // Other device models (their personalities, OtherModels.cpp):
    // second-set framing: an image READ carries a 32-bit length in bytes 6-9.
    bool secondSetFraming = false;
    // Data-in moves in pieces of at most this many bytes a host read (0: whole).
    std::uint32_t dataInPiece = 0;
    // Ramp records (24 bytes each) READ 0x6C hands out in turn; none: 5/20.
    std::vector<Bytes> rampRecords;
    // The sensor's raw (PRNU) data of model 18's and the second family's
    // units: READ 0x70 answers its width, channels and lines, READ 0x90 bytes
    // 1-2 its first pixel, READ 0x71 the data (width x channels x lines
    // bytes), the second family's READ 0x6A its size. Width 0: the flash data
    // instead.
    struct SensorRaw {
        std::uint16_t width = 0;
        std::uint8_t channels = 0;
        std::uint8_t lines = 0;
        std::uint16_t start = 0;
        Bytes data;
    } sensorRaw;
    // The second family's NVM, flash sizes, panel and application list (SecondFamily.h).
    SecondFamilySetup secondFamily;
    // The second family's flash, firmware and calibration state (FamilyFlash.h).
    FamilyFlashSetup familyFlash;

    UnitConfig();
};

// The flatbed-only unit's INQUIRY reply (vendor "NORVI", product "PLT-470").
Bytes defaultInquiry();
// NVM of a unit fresh from the factory: serial number, counters, edges.
Bytes defaultNvm();
Bytes defaultCalibrationInfo();

// INQUIRY and NVM fields tests vary.
namespace inquiry {
constexpr unsigned kRevision = 32;        // 4 characters
constexpr unsigned kLimit1 = 81;          // big-endian, must exceed 1900
constexpr unsigned kLimit2 = 83;          // must exceed 2550
constexpr unsigned kLineWidth300 = 85;
constexpr unsigned kColourPercent = 51;   // bit 7
constexpr unsigned kAccessory = 93;       // bit 7
constexpr unsigned kInterleave = 94;      // bit 4
constexpr unsigned kBatch = 95;           // bit 0
constexpr unsigned kButtonCount = 92;
}  // namespace inquiry
namespace nvm {
constexpr unsigned kTotalCounter = 12;    // 32-bit
constexpr unsigned kLeadingEdge = 20;     // 16-bit
constexpr unsigned kSideEdge = 22;        // 16-bit
constexpr unsigned kSerial = 46;          // 24 characters
constexpr unsigned kSerialLength = 24;
constexpr unsigned kPowerOffTime = 72;    // 16-bit
}  // namespace nvm

}  // namespace plt470sim
