// Holder of ORVCHKAP.dll, the maker's library that knows what particular
// calling applications need of the feeder settings.
#pragma once

#include "OrvDll.h"
#include "orv/OutsideLibraries.h"

namespace orv::core {

class CChkAppDll : public COrvDll2 {
public:
    const char* dll_path(char*) override { return "ORVCHKAP.dll"; }
    int32_t resolve() override;
    GetApplicationInformationExAFn GetApplicationInformationExA = nullptr;
};

// Which field of the application information record to read.
enum class AppInfoField { Margin, BatchSeparation };

// Asks ORVCHKAP.dll about the running application for the feeder scanner
// name. 0 (not flagged) when the library cannot be loaded.
int32_t ReadApplicationInformation(const char* feederScannerName, AppInfoField field);

}  // namespace orv::core
