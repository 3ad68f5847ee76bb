// The ISIS core library as the WIA driver object's feeder check sees it:
// GetScannerInformation (and, in a second build, GetFlatbedScannerInformation)
// answer from the environment: WIA_CORE_RESULT (HRESULT, default 0) and
// WIA_CORE_FEEDER ("usb name|scanner name"). Loading the library appends a line
// to the file WIA_CORE_MARK names.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orv/Abi.h"
#include "orv/ScannerInfo.h"

namespace {

std::string Env(const char* name) {
    char value[512] = "";
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? value : "";
}

void Mark(const char* what) {
    const std::string path = Env("WIA_CORE_MARK");
    if (path.empty()) return;
    if (FILE* f = fopen(path.c_str(), "ab")) {
        fprintf(f, "%s\n", what);
        fclose(f);
    }
}

HRESULT Fill(orv::ORVSCANNERINFO* info, const char* entry) {
    Mark(entry);
    if (info == nullptr || info->size != orv::kScannerInfoSize) return E_INVALIDARG;
    const std::string result = Env("WIA_CORE_RESULT");
    if (!result.empty()) {
        const HRESULT hr = static_cast<HRESULT>(strtoll(result.c_str(), nullptr, 0));
        if (hr < 0) return hr;
    }
    const std::string feeder = Env("WIA_CORE_FEEDER");
    const size_t bar = feeder.find('|');
    if (bar != std::string::npos) {
        strncpy(info->feeder_usb_name, feeder.substr(0, bar).c_str(), sizeof info->feeder_usb_name - 1);
        strncpy(info->feeder_scanner_name, feeder.substr(bar + 1).c_str(), sizeof info->feeder_scanner_name - 1);
    }
    return S_OK;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Mark("loaded");
    return TRUE;
}

extern "C" HRESULT ORV_STDCALL GetScannerInformation(orv::ORVSCANNERINFO* info) {
    return Fill(info, "GetScannerInformation");
}

extern "C" HRESULT ORV_STDCALL GetFlatbedScannerInformation(orv::ORVSCANNERINFO* info) {
    return Fill(info, "GetFlatbedScannerInformation");
}
