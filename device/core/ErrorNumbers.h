// The driver's error numbers: 8-bit numbers in the transport's error code, the
// numbers of 2000 and above in its detail code or in the API's last error.
#pragma once

#include <cstdint>

namespace kestrel {

enum ErrorNumber : int32_t {
    kErrNone = 0,
    kErrAccessoryMissing = 107,
    kErrBadParameter = 117,
    kErrStatusByte = 123,       // status byte other than GOOD or CHECK CONDITION
    kErrNoAspiManager = 123,    // the ASPI manager cannot be loaded (the same number)
    kErrAllocation = 127,
    kErrNoDevice = 129,
    kErrLockTimeoutByte = 150,  // one-byte form of kErrLockTimeout
    kErrNoPaper = 151,          // the feeder was chosen and reports no paper
    kErrSizeRefused = 151,      // a size or record given cannot be used (the same number)
    kErrWorkBuffer = 152,
    kErrAbilityLimits = 154,    // also: the unit reports unusable abilities (pixel step 0)
    kErrShortRead = 157,
    kErrShortWrite = 163,
    kErrLampNotReady = 164,
    kErrEndOfPage = 184,
    kErrTransfer = 250,         // a read or write on the device file failed
    kErrStatusNone = 255,
    kErrLockTimeout = 2000,
    kErrMutex = 2023,
    kDetailBadField = 2005,
    kDetailAllocation = 2006,
    kDetailEndOfPage = 2022,
    kDetailNvmTest = 2024,
    kDetailStatusByte = 2999,
    kDetailNone = 0xFFFF,
    // A READ(10) or SEND(10) longer than its 24-bit length field can carry.
    kErrTransferTooLong = 117,
};

// A device call's result (and InitScaleY's) when it went well; anything else is an error number.
constexpr int32_t kResultGood = 1;

}  // namespace kestrel
