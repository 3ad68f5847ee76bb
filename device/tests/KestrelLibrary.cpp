/*
 * Loads a DLL at run time, looks up its exports by name and stores them in function pointers that
 * callers invoke directly. The constructor does the binding and the destructor shuts the driver
 * down before unloading. The device path is not reached through an export: it is read and written
 * in place, in a named section of the mapped image. The two status helpers wrap bound exports, so
 * they need a successful load first.
 */
#include "KestrelLibrary.h"

#include <cstring>

namespace kestreltest {

namespace {

template <typename Fn>
void Bind(HMODULE module, Fn& fn, const char* name) {
    // GetProcAddress returns null for a name the module does not export, so a missing export
    // leaves its pointer null and the other bindings carry on.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

constexpr size_t kDevicePathOffset = 4;  // after the attach count
// Size in bytes of the path field, terminator included.
constexpr size_t kDevicePathChars = 16;

}  // namespace

// The member name doubles as the export string, so renaming a member changes which export is
// looked up.
#define KESTREL_BIND(name) Bind(m_module, name, #name)

KestrelLibrary::KestrelLibrary(const char* path) {
    m_module = LoadLibraryA(path);
    // Every pointer keeps its null initialiser when the load fails.
    if (!m_module) return;
    KESTREL_BIND(InitializeDriver);
    KESTREL_BIND(InitializeScanner);
    KESTREL_BIND(TerminateDriver);
    KESTREL_BIND(GetScannerAbility);
    KESTREL_BIND(GetScannerAbilityEx);
    KESTREL_BIND(SetScanParameter);
    KESTREL_BIND(GetADFStatus);
    KESTREL_BIND(StartScan);
    KESTREL_BIND(StopScan);
    KESTREL_BIND(ReadScan);
    KESTREL_BIND(GetPinStatus);
    KESTREL_BIND(SetGammaTable);
    KESTREL_BIND(SetGamma16BitTable);
    KESTREL_BIND(DoCalibration);
    KESTREL_BIND(SetSpeedMode);
    KESTREL_BIND(ReadNVMData);
    KESTREL_BIND(WriteNVMData);
    KESTREL_BIND(InitializeNVM);
    KESTREL_BIND(TestNVM);
    KESTREL_BIND(GetBackImageInfo);
    KESTREL_BIND(GetBackImage);
    KESTREL_BIND(GetPaperSize);
    KESTREL_BIND(GetScannerStatus);
    KESTREL_BIND(GetScannerStatusEx);
    KESTREL_BIND(DetectOtherAccessories);
    KESTREL_BIND(LampOn);
    KESTREL_BIND(LampOff);
    KESTREL_BIND(SetPowerSaveTime);
    KESTREL_BIND(SetPowerOffTime);
    KESTREL_BIND(ResetPushButton);
    KESTREL_BIND(InitialButton);
    KESTREL_BIND(GetLightStatus);
    KESTREL_BIND(SendEdgeData);
    KESTREL_BIND(SetPosition);
    KESTREL_BIND(ReadScanEx);
    KESTREL_BIND(DoCancel);
    KESTREL_BIND(ReadPushButton);
    KESTREL_BIND(WriteFlashRAMData);
    KESTREL_BIND(ReadFlashRAMData);
    KESTREL_BIND(ReadFlashRAMInfo);
    KESTREL_BIND(SendRawDataControl);
    KESTREL_BIND(ShadingCalibration);
    KESTREL_BIND(GetRawDataInfo);
    KESTREL_BIND(GetBackgroundRaster);
}

KestrelLibrary::~KestrelLibrary() {
    if (!m_module) return;
    // Must run before FreeLibrary, which may unmap the code this pointer refers to.
    if (TerminateDriver) TerminateDriver();
    FreeLibrary(m_module);
}

// Finds the section named "Shared" in the loaded image.
char* KestrelLibrary::SharedSection() const {
    // An HMODULE from LoadLibraryA is the image's base address, so the PE headers can be walked
    // from it.
    auto* base = reinterpret_cast<char*>(m_module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        // Section names are zero-padded to 8 bytes, with no terminator when full. "Shared" takes
        // 6, so its terminator is compared too and a longer name such as "Shared2" does not match.
        if (std::strncmp(reinterpret_cast<const char*>(section->Name), "Shared", IMAGE_SIZEOF_SHORT_NAME) == 0)
            return base + section->VirtualAddress;
    }
    return nullptr;
}

std::string KestrelLibrary::DevicePath() const {
    const char* shared = SharedSection();
    if (!shared) return "(no shared section)";
    // The length is capped at 16, so a field without a terminator is not read past its end.
    return std::string(shared + kDevicePathOffset, strnlen(shared + kDevicePathOffset, kDevicePathChars));
}

void KestrelLibrary::SetDevicePath(const std::string& path) {
    char* shared = SharedSection();
    if (!shared) return;
    std::memset(shared + kDevicePathOffset, 0, kDevicePathChars);
    // Copies at most 15 bytes, so the last zero from the memset survives: a 20-character path is
    // stored as its first 15.
    std::memcpy(shared + kDevicePathOffset, path.data(), std::min(path.size(), kDevicePathChars - 1));
}

int32_t KestrelLibrary::StatusEx() {
    uint8_t a = 0xEE, b = 0xEE, c = 0xEE;
    int32_t error = -1;
    // -2 means the call returned zero; -1 means it succeeded but left the error untouched.
    if (!GetScannerStatusEx(&a, &b, &c, &error)) return -2;
    return error;
}

int KestrelLibrary::StatusByte() {
    uint8_t a = 0xEE, b = 0xEE, c = 0xEE, error = 0xEE;
    if (!GetScannerStatus(&a, &b, &c, &error)) return -2;
    // Widened from an unsigned byte, so results are 0 to 255 and cannot be confused with -2; 238
    // (0xEE) may mean the byte was never written.
    return error;
}

}  // namespace kestreltest
