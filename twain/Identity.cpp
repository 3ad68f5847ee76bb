#include "Identity.h"

#include <cstring>
#include <string>

#include "ApiHook.h"
#include "CapabilityAccess.h"
#include "DsModule.h"
#include "InfoLog.h"
#include "orv/ScannerInfo.h"

namespace orv::ds {

namespace {

// TODO(s5-38a OpenPresets.h): the shared presets and names replace these.
struct Preset {
    TW_UINT16 cap;
    CapValue value;
};
const Preset kFilePresets[] = {
    {ICAP_XFERMECH, {TWTY_UINT16, TWON_ONEVALUE, TWSX_FILE}},
    {ICAP_PIXELTYPE, {TWTY_UINT16, TWON_ONEVALUE, TWPT_RGB}},
    {ICAP_COMPRESSION, {TWTY_UINT16, TWON_ONEVALUE, TWCP_JPEG}},
    {ICAP_IMAGEFILEFORMAT, {TWTY_UINT16, TWON_ONEVALUE, TWFF_JFIF}},
};
const Preset kZovPresets[] = {
    {ICAP_XRESOLUTION, {TWTY_FIX32, TWON_ONEVALUE, 200u}},
    {ICAP_YRESOLUTION, {TWTY_FIX32, TWON_ONEVALUE, 200u}},
    {CCAP_ORV_DETECTPAGESIZE, {TWTY_INT32, TWON_ONEVALUE, 1u}},
};

template <size_t N>
void SetPresets(IDS_EntryCallback& own, TW_IDENTITY* origin, const Preset (&presets)[N]) {
    for (const Preset& p : presets) SetCapabilityOneValue(own, origin, p.cap, p.value);  // results ignored
}

using GetScannerInformationFn = HRESULT(WINAPI*)(ORVSCANNERINFO*);

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error == 0 ? 0 : static_cast<HRESULT>(0x80070000u | (error & 0xFFFF));
}

HRESULT GetScannerInformation(ORVSCANNERINFO* info) {
    LogTrace("GetScannerInfo start");
    const std::string path = ProductFolder() + "magpie.dll";
    const HMODULE core = LoadLibraryA(path.c_str());
    if (!core) {
        const HRESULT hr = LastErrorResult();
        LogError("LoadLibrary(%s) Error", path.c_str());
        return hr;
    }
    auto fn = reinterpret_cast<GetScannerInformationFn>(
        reinterpret_cast<void*>(GetProcAddress(core, "GetScannerInformation")));
    if (!fn) {
        const HRESULT hr = LastErrorResult();
        LogError("GetProcAddress Error");
        FreeLibrary(core);
        return hr;
    }
    const HRESULT hr = fn(info);
    FreeLibrary(core);
    LogTrace("GetScannerInfo end hr = %08X", static_cast<unsigned>(hr));
    return hr;
}

std::string SimulationName() {
    char feeder[128] = "";
    GetPrivateProfileStringA(BaseName().c_str(), "FeederDriverName", "KS-Scanner", feeder, sizeof feeder,
                             "setscan.ini");
    std::string name = feeder;
    if (name.compare(0, 2, "KS") == 0) {
        name.insert(2, "-");
    } else if (name.compare(0, 1, "P") == 0) {
        name.insert(1, "-");
    }
    return "Norvi " + name + " w/flatbed TWAIN";
}

void SetProductName(TW_IDENTITY* identity, const char* name) {
    std::memset(identity->ProductName, 0, sizeof identity->ProductName);
    std::strncpy(identity->ProductName, name, sizeof identity->ProductName - 1);
}

}  // namespace

TW_UINT16 IdentityOnOpenDS(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                           IDS_EntryCallback* wrapped, BYTE* passThrough) {
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    if (rc != TWRC_SUCCESS) return rc;
    CDsEntryWrapper own(passThrough, wrapped, origin);
    if (PfsInt("SMP_FromCN_projectQUAVEapp", 0) != 0) SetPresets(own, origin, kFilePresets);
    InstallRedirection();
    if (PfsInt("ZOVrequest20170811", 0) != 0) {
        SetPresets(own, origin, kFilePresets);
        SetPresets(own, origin, kZovPresets);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 IdentityOnGet(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data,
                        IDS_EntryCallback* wrapped, BYTE*) {
    const TW_UINT16 rc = wrapped->DS_Entry(origin, group, dat, msg, data);
    if (rc != TWRC_SUCCESS) return rc;
    auto* identity = static_cast<TW_IDENTITY*>(data);
    if (GetPrivateProfileIntA(BaseName().c_str(), "Simulation", 0, "setscan.ini") != 0) {
        SetProductName(identity, SimulationName().c_str());
        return TWRC_SUCCESS;
    }
    ORVSCANNERINFO info;
    std::memset(&info, 0, sizeof info);
    info.size = kScannerInfoSize;
    info.simulation = 0;
    const HRESULT hr = GetScannerInformation(&info);
    if (FAILED(hr)) {
        LogError("GetScannerInfo hr = %08X", static_cast<unsigned>(hr));
        return TWRC_FAILURE;
    }
    if (info.twain_name_with_flatbed[0] == '\0') {
        LogError("twain_name_with_flatbed = NULL");
        return TWRC_FAILURE;
    }
    info.twain_name_with_flatbed[sizeof info.twain_name_with_flatbed - 1] = '\0';
    LogTrace("Set Name [before = %.34s], [after = %s]", identity->ProductName, info.twain_name_with_flatbed);
    SetProductName(identity, info.twain_name_with_flatbed);
    return TWRC_SUCCESS;
}

}  // namespace orv::ds
