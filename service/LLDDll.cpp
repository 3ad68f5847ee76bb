/*
 * Finds robin.dll and binds its exports for CLLDCtrl. dll_path takes the folder from
 * GetInstallFolder, or this program's own folder when that yields nothing, and appends the fixed
 * relative path; resolve fills the function pointers and fails if a name cannot be bound. Paths
 * are built in the caller's buffer, which must hold MAX_PATH characters.
 */
#include "LLDDll.h"

#include <cwchar>

#include "Registry.h"

namespace heron {

namespace {

constexpr const wchar_t* kMakerKeyW = L"SOFTWARE\\Norvi Electronics Inc.";
constexpr const wchar_t* kWindowsVersionKeyW = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const wchar_t* kRobinBelowInstall = L"PLT470\\robin.dll";

}  // namespace

int GetInstallFolder(int /*kind*/, wchar_t* buffer) {
    DWORD size = MAX_PATH * sizeof(wchar_t);
    int rc = orv::ReadRegistryString(buffer, kMakerKeyW, nullptr, &size);
    if (rc == 0) {
        size_t length = wcslen(buffer);
        if (length > 0 && buffer[length - 1] != L'\\') {
            // Leaves room for the backslash and the null: a folder of 258 characters fits in 260,
            // one of 259 does not.
            if (length + 1 >= MAX_PATH) {
                buffer[0] = L'\0';
                return ERROR_INSUFFICIENT_BUFFER;
            }
            buffer[length] = L'\\';
            buffer[length + 1] = L'\0';
        }
        // An empty registry value also answers 0, with an empty buffer; dll_path tests for that.
        return 0;
    }
    wchar_t programFiles[MAX_PATH] = {};
    // size went to the first read by address, so it is set afresh for this buffer.
    size = sizeof(programFiles);
    rc = orv::ReadRegistryString(programFiles, kWindowsVersionKeyW, L"ProgramFilesDir", &size);
    if (rc != 0) {
        buffer[0] = L'\0';
        return rc;
    }
    swprintf(buffer, MAX_PATH, L"%ls\\Norvi Electronics\\", programFiles);
    buffer[MAX_PATH - 1] = L'\0';
    return 0;
}

// robin is never looked for on the search path (where a planted copy could
// stand): without either registry value it is the one below this program's folder.
const wchar_t* CLLDDll::dll_path(wchar_t* buffer) {
    if (GetInstallFolder(0, buffer) != 0 || buffer[0] == L'\0') {
        DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            buffer[0] = L'\0';
        } else {
            // Cuts the path after its last backslash: C:\Tools\heron.exe becomes C:\Tools\, the
            // form GetInstallFolder gives.
            wchar_t* slash = wcsrchr(buffer, L'\\');
            if (slash) slash[1] = L'\0';
            else buffer[0] = L'\0';
        }
    }
    // The relative path has 16 characters, so a folder of up to 243 still leaves room for the
    // null; a longer one gives an empty path.
    if (wcslen(buffer) + wcslen(kRobinBelowInstall) >= MAX_PATH) {
        buffer[0] = L'\0';
        return buffer;
    }
    wcscat(buffer, kRobinBelowInstall);
    return buffer;
}

int32_t CLLDDll::resolve() {
    // The chain stops at the first name that fails, so the last error read below is still that
    // one's.
    if (!bind(FindScannerEx, "FindScannerEx") || !bind(InitializeDriver, "InitializeDriver") ||
        !bind(InitializeScanner, "InitializeScanner") || !bind(TerminateDriver, "TerminateDriver") ||
        !bind(GetScannerAbilityEx, "GetScannerAbilityEx") || !bind(GetTPUMode, "GetTPUMode") ||
        !bind(SetTPUMode, "SetTPUMode") || !bind(GetScannerAbilityEx, "GetScannerAbilityEx") ||
        !bind(SetScanParameter, "SetScanParameter") || !bind(GetScanParameter, "GetScanParameter") ||
        !bind(DoCalibration, "DoCalibration") || !bind(GetCalibrationStatus, "GetCalibrationStatus") ||
        !bind(StartScanEx, "StartScanEx") || !bind(ReadScan, "ReadScan") || !bind(StopScanEx, "StopScanEx") ||
        !bind(GetScannerStatus, "GetScannerStatus") || !bind(ReadPushButton, "ReadPushButton") ||
        !bind(SetSecondGamma, "SetSecondGamma") || !bind(GetDataStatus, "GetDataStatus") ||
        !bind(ReadPushButton, "ReadPushButton") || !bind(SetServiceParameter, "SetServiceParameter") ||
        !bind(GetServiceParameter, "GetServiceParameter") || !bind(SetPowerOffTime, "SetPowerOffTime"))
        return orv::LastErrorAsHresult();
    return 0;
}

}  // namespace heron
