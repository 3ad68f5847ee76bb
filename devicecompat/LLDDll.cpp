/*
 * Finds the device driver in the folder of the owning module and fills the table of entry points
 * that the exports call through. set_owner has to run before dll_path, because a null handle would
 * name the process's executable instead.
 */
#include "LLDDll.h"

#include <shlwapi.h>

#include <cstdio>
#include <cstring>

namespace robin {

const char* CLLDDll::dll_path(char* buffer) {
    GetModuleFileNameA(m_owner, buffer, MAX_PATH);
    PathRemoveFileSpecA(buffer);
    // A folder of 20 characters leaves 240 of the 260 for the backslash, the name and the
    // terminator; snprintf cuts what does not fit.
    const size_t used = std::strlen(buffer);
    const size_t room = MAX_PATH - used;
    std::snprintf(buffer + used, room, "\\%s", orv::kestrel::kLibraryName);
    return buffer;
}

int32_t CLLDDll::resolve() {
    // Binding stops at the first failure, so the last error is read right after it and later
    // pointers keep their old values.
    const bool bound = bind(InitializeDriver, "InitializeDriver") && bind(InitializeScanner, "InitializeScanner") &&
                       bind(TerminateDriver, "TerminateDriver") &&
                       bind(GetScannerAbilityEx, "GetScannerAbilityEx") &&
                       bind(SetScanParameter, "SetScanParameter") && bind(StartScan, "StartScan") &&
                       bind(ReadScan, "ReadScan") && bind(StopScan, "StopScan") &&
                       bind(SetGammaTable, "SetGammaTable") && bind(GetScannerStatusEx, "GetScannerStatusEx") &&
                       bind(ReadNVMData, "ReadNVMData") && bind(WriteNVMData, "WriteNVMData") &&
                       bind(SetPowerOffTime, "SetPowerOffTime") && bind(InitialButton, "InitialButton") &&
                       bind(ReadPushButton, "ReadPushButton") && bind(ResetPushButton, "ResetPushButton");
    return bound ? 0 : orv::LastErrorAsHresult();
}

CLLDDll& Lld() {
    static CLLDDll instance;
    return instance;
}

}  // namespace robin
