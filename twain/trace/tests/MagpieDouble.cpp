// A magpie.dll double for the identity tests: GetScannerInformation answers
// with the HRESULT and TWAIN name the test put into the environment
// ("ORVTEST_MAGPIE_HR", "ORVTEST_MAGPIE_NAME") and leaves what it was given in
// "ORVTEST_MAGPIE_SEEN" ("size=<n> simulation=<n>").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orv/ScannerInfo.h"

extern "C" HRESULT WINAPI GetScannerInformation(orv::ORVSCANNERINFO* info) {
    char seen[64];
    snprintf(seen, sizeof seen, "size=%u simulation=%u", info->size, info->simulation);
    SetEnvironmentVariableA("ORVTEST_MAGPIE_SEEN", seen);
    char text[256] = {};
    if (GetEnvironmentVariableA("ORVTEST_MAGPIE_HR", text, sizeof text)) {
        const HRESULT hr = static_cast<HRESULT>(strtoul(text, nullptr, 16));
        if (hr < 0) return hr;
    }
    text[0] = '\0';
    GetEnvironmentVariableA("ORVTEST_MAGPIE_NAME", text, sizeof text);
    snprintf(info->twain_name_with_flatbed, sizeof info->twain_name_with_flatbed, "%s", text);
    return S_OK;
}
