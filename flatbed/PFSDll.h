// The holder of the ISIS core library, as PFS.ini's [PFS] "CoreDllName" names
// it in Glassbed's folder: the WIA driver object asks it which feeder scanner
// is attached.
#pragma once

#include "OrvDll.h"
#include "orv/Abi.h"
#include "orv/ScannerInfo.h"

namespace glassbed {

using GetScannerInformationFn = HRESULT(ORV_STDCALL*)(orv::ORVSCANNERINFO* info);

class CPFSDll : public orv::COrvDll {
public:
    int32_t resolve() override;  // GetScannerInformation required, GetFlatbedScannerInformation when present
    // (the feeder check uses the first: only it names the feeder scanner)
    const char* dll_path(char* buffer) override;

    GetScannerInformationFn GetScannerInformation = nullptr;
    GetScannerInformationFn GetFlatbedScannerInformation = nullptr;
};

}  // namespace glassbed
