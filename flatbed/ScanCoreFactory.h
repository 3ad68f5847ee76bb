// The one place where a batch's scan core is made: one stream when the batch
// has one scan window, several otherwise.
#pragma once

#include <unknwn.h>

#include "FlatbedScanCtrl.h"
#include "orv/OrvAlmanac.h"

namespace glassbed {

class CFlatbedScanner;

enum class ScanCoreKind { SingleStream, MultiStream };

struct ScanCoreRequest {
    ScanCoreKind kind;
    CFlatbedScanner* flatbed;          // not owned
    IUnknown* driver;                  // the driver adapter, not owned
    orv::IOrvAlmanac* scanInformation; // the core takes its own reference
};

using ScanCoreFactory = int (*)(const ScanCoreRequest& request, IFlatbedScanCtrl** out);

// 0 and the new core in *out, or an ISIS code (-4500 without memory).
int CreateScanCore(const ScanCoreRequest& request, IFlatbedScanCtrl** out);

// Replaces the maker of scan cores (tests hand in a recording core); null
// restores the built-in one. Answers the one it replaced.
ScanCoreFactory SetScanCoreFactory(ScanCoreFactory factory);

}  // namespace glassbed
