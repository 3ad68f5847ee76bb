// Entry points of the maker's outside libraries that the ISIS core calls:
// the one-touch notification library Pennant.dll and the application check
// library ORVCHKAP.dll. Both are standard call.
#pragma once

#include <windows.h>

#include <cstdint>

#include "orv/Abi.h"

namespace orv {

// Pennant.dll: "Pennant3" (preferred) or "Pennant" (scanner name, state).
constexpr int kPennantDriverStarted = 0;
constexpr int kPennantDriverEnded = 1;
using PennantFn = int(ORV_STDCALL*)(const char* scannerName, int state);

// ORVCHKAP.dll: what the maker knows about the running application, for one
// feeder scanner. The caller sets size to 588 and zeroes the rest.
#pragma pack(push, 1)
struct ORVAPPINFO {
    uint32_t size;              // +0: 588
    uint8_t reserved1[464];
    uint32_t margin;            // +468: non-zero: the application wants the feeder's margin off
    uint8_t reserved2[48];
    int32_t batch_separation;   // +520: above 0: the application handles batch separation itself
    uint8_t reserved3[64];
};
#pragma pack(pop)
ORV_CHECK_SIZE(ORVAPPINFO, 588);
ORV_CHECK_OFFSET(ORVAPPINFO, margin, 468);
ORV_CHECK_OFFSET(ORVAPPINFO, batch_separation, 520);

constexpr uint32_t kAppInfoSize = 588;

// TRUE when the record was filled; FALSE for a null record or a wrong size.
using GetApplicationInformationExAFn = BOOL(ORV_STDCALL*)(const char* feederScannerName, ORVAPPINFO* info);

}  // namespace orv
