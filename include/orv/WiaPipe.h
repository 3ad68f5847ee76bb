// The pipe between the WIA driver side and xb360host: the header the WIA side
// writes before every command, the status xb360host answers with, and the
// results of the SCSI emulation behind it. Little-endian, packed.
#pragma once

#include <cstdint>

#include "orv/Abi.h"

namespace orv::wiapipe {

// Header codes.
constexpr int32_t kCodeNoData = 0;    // SCSI command without data
constexpr int32_t kCodeDataOut = 1;   // data to the device follows the header
constexpr int32_t kCodeDataIn = 2;    // data from the device is sent before the status
constexpr int32_t kCodeLock = 3;
constexpr int32_t kCodeUnlock = 4;
constexpr int32_t kCodePortName = 101;  // the name follows the header
constexpr int32_t kCodeEnd = -1;        // no status

// Status values.
constexpr int32_t kStatusGood = 0;
constexpr int32_t kStatusCheckCondition = -1;
constexpr int32_t kStatusNoBuffer = 14;  // the data buffer could not be allocated
constexpr int32_t kStatusPipeFailed = static_cast<int32_t>(0x80004005);  // E_FAIL

constexpr uint32_t kCdbBytes = 16;
constexpr uint32_t kSenseBytes = 14;  // of the 16 in the status

#pragma pack(push, 1)
struct WiaPipeHeader {
    int32_t code;
    uint32_t data_length;  // bytes that follow (1, 101) or are sent back (2)
    uint8_t cdb[kCdbBytes];
    int32_t cdb_length;  // for the log only
};

struct WiaPipeStatus {
    int32_t status;
    uint8_t sense[16];  // with -1: the 14 sense bytes and two zeros; else zero
};
#pragma pack(pop)

ORV_CHECK_SIZE(WiaPipeHeader, 28);
ORV_CHECK_OFFSET(WiaPipeHeader, data_length, 4);
ORV_CHECK_OFFSET(WiaPipeHeader, cdb, 8);
ORV_CHECK_OFFSET(WiaPipeHeader, cdb_length, 24);
ORV_CHECK_SIZE(WiaPipeStatus, 20);
ORV_CHECK_OFFSET(WiaPipeStatus, sense, 4);

}  // namespace orv::wiapipe

namespace orv::scsiemu {

// Results of the emulated commands.
constexpr int kGood = 0;
constexpr int kCheckCondition = -4999;  // the sense data has been set
constexpr int kRefused = -4996;         // refused without sense data

}  // namespace orv::scsiemu
