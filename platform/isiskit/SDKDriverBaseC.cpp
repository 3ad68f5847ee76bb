#include "SDKDriverBaseC.h"
#include "SDKDialog.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CriticalSectionLock.h"
#include "KitCapabilities.h"
#include "KitRuntime.h"
#include "SDKMsg.h"
#include "SDKScanThreadC.h"
#include "orv/IsisErrors.h"

namespace orv::kit {

using namespace isis;

namespace {
constexpr const char* kSimulationKey = "Simulation";  // in the driver's profile section
}  // namespace

SDKDriverBaseC::SDKDriverBaseC() = default;

SDKDriverBaseC::~SDKDriverBaseC() {
    ScanAheadClearInternal();
    // Tags still registered belong to the derived driver, which destroys them
    // before this base; anything left must no longer call back.
    for (auto& entry : m_tags) entry.tag->m_pKitDriver = nullptr;
    // The kit's window classes, registered for the first dialog, go with the driver.
    FreeKitControls(m_pSDKCustControlInit);
    m_pSDKCustControlInit = nullptr;
}

void SDKDriverBaseC::Attach(PixDrvData* data, HINSTANCE module) {
    m_pData = data;
    m_hRuntime = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
    m_wDriverId = data ? data->driverId : 0;
    m_hModule = module;
}

// --- life cycle ---

// The kit runs in simulation (no device; the driver may stand in for pages)
// when the driver's section of the user's profile says "Simulation=1".
void SDKDriverBaseC::NewDriver() {
    FillTagNumbers();
    m_bSimulation = GetPrivateProfileIntA(ProfileSection(), kSimulationKey, 0, ProfileFileName()) != 0 ? 1 : 0;
    SetSimulation(m_bSimulation);
}

// The kit counts the STI devices it may use when the driver starts; a driver
// in simulation has none to count.
void SDKDriverBaseC::StartDriver() {
    FillTagNumbers();
    if (m_bSimulation) return;
    try {
        EnumerateSti();
    } catch (int) {
        return;  // no STI layer or no device list: nothing to count
    }
    // The first device of the driver's names becomes the driver's device; one
    // that cannot be opened (absent, another's, busy) leaves the driver
    // without a device until it opens one itself.
    if (CountStiDevices() <= 0) return;
    try {
        Open(nullptr);
    } catch (int) {
    }
}

void SDKDriverBaseC::EndDriver() {
    ScanAheadClearInternal();
    if (IsOpen()) Close();
}

// The base scan operations are empty except ScanForwardTags.
void SDKDriverBaseC::ScanBatchStart(DWORD) {}
void SDKDriverBaseC::ScanBatchFinish(DWORD) {}
BOOL SDKDriverBaseC::ScanPageLoaded(DWORD) { return FALSE; }
void SDKDriverBaseC::ScanPageStart(DWORD) {}
void SDKDriverBaseC::ScanPageFinish(DWORD) {}
void SDKDriverBaseC::ScanPageToAppFinish(DWORD) {}
void SDKDriverBaseC::ScanReadData(SDKMsgC** msg, DWORD) {
    if (msg) *msg = nullptr;
    throw static_cast<int>(kEndOfZone);
}
void SDKDriverBaseC::ScanCancel(DWORD) {}
void SDKDriverBaseC::ScanStop(DWORD) {}

// The image tags that describe a page, as the tag store holds them for the batch.
void SDKDriverBaseC::ScanForwardTags(DWORD) {
    static constexpr uint16_t kImageTags[] = {TAG_SAMPLESPERPIXEL, TAG_BITSPERSAMPLE, TAG_COMPRESSION,
                                              TAG_PHOTOMETRICINTERPRETATION, TAG_IMAGEWIDTH, TAG_IMAGELENGTH,
                                              TAG_XRESOLUTION, TAG_YRESOLUTION};
    for (uint16_t number : kImageTags) QueueImageTag(number);
}

void SDKDriverBaseC::QueueImageTag(uint16_t number) {
    SDKTagBaseC* tag = FindTag(number);
    if (!tag) return;
    SDKMsgC* msg = nullptr;
    switch (tag->Type()) {
    case kTagTypeRational: {
        const Rational r = tag->GetRational(0);
        msg = new SDKMsgTagRatC(number, r.numerator, r.denominator);
        break;
    }
    case kTagTypeAscii: msg = new SDKMsgTagAsciiC(number, tag->GetAscii().c_str()); break;
    default: msg = new SDKMsgTagLongC(number, tag->GetLong(0)); break;
    }
    const int rc = m_qScan.PutBuffer(msg);
    if (rc) throw rc;
}

const SDKCapabilityC* SDKDriverBaseC::GetCapabilities() { return nullptr; }

int SDKDriverBaseC::RunDialog(const char* templateName, int32_t p1, int32_t p2) {
    return RunKitDialog(this, templateName, reinterpret_cast<HWND>(static_cast<intptr_t>(p1)), p2);
}

// --- driver strings ---

namespace {
bool VersionText(HINSTANCE module, char* out, size_t size) {
    char path[MAX_PATH];
    if (!GetModuleFileNameA(module, path, MAX_PATH)) return false;
    DWORD ignored = 0;
    const DWORD bytes = GetFileVersionInfoSizeA(path, &ignored);
    if (!bytes) return false;
    std::vector<char> block(bytes);
    if (!GetFileVersionInfoA(path, 0, bytes, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
    std::snprintf(out, size, "%u.%u.%u.%u", HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
                  HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS));
    return true;
}
}  // namespace

bool SDKDriverBaseC::GetDriverString(int32_t id, char* buffer, size_t size) {
    if (!buffer || !size) return false;
    buffer[0] = '\0';
    if (id == kStringVersion) {
        char version[64];
        if (!VersionText(m_hModule, version, sizeof version)) return false;
        std::snprintf(buffer, size, "Driver Version %s", version);
        return true;
    }
    // Names, copyrights and error texts live in the module's string table
    // under the string number without its sign.
    const int resource = id < 0 ? -id : id;
    return LoadStringA(m_hModule, resource, buffer, static_cast<int>(size)) > 0;
}

// --- tag list ---

// The list changes only while the driver's tags are made and destroyed; the
// lock keeps a lookup from another thread off a list being changed.
void SDKDriverBaseC::RegisterTag(SDKTagBaseC* tag) {
    CriticalSectionLock hold(KitLock());
    m_tags.push_back({tag, 0, 0});
    m_bNumbersFilled = false;
}

void SDKDriverBaseC::UnregisterTag(SDKTagBaseC* tag) {
    CriticalSectionLock hold(KitLock());
    m_tags.erase(std::remove_if(m_tags.begin(), m_tags.end(), [tag](const SDKTagEntryC& e) { return e.tag == tag; }),
                 m_tags.end());
}

void SDKDriverBaseC::FillTagNumbers() {
    for (auto& entry : m_tags) entry.number = entry.tag->TagNumber();
    m_bNumbersFilled = true;
}

const std::vector<SDKTagEntryC>& SDKDriverBaseC::Tags() {
    if (!m_bNumbersFilled) FillTagNumbers();
    return m_tags;
}

SDKTagBaseC* SDKDriverBaseC::FindTag(uint16_t number) {
    if (number == 0) return nullptr;
    if (!m_bNumbersFilled) FillTagNumbers();
    CriticalSectionLock hold(KitLock());
    for (const auto& entry : m_tags)
        if (entry.number == number) return entry.tag;
    return nullptr;
}

SDKTagBaseC* SDKDriverBaseC::FindTagByName(const char* name) {
    if (!name) return nullptr;
    // By the name the tag was made with, else the one it answers now (which
    // may ask the driver's core, so only when the first finds none).
    for (const auto& entry : m_tags)
        if (_stricmp(entry.tag->BaseName(), name) == 0) return entry.tag;
    for (const auto& entry : m_tags)
        if (_stricmp(entry.tag->GetName(), name) == 0) return entry.tag;
    return nullptr;
}

void SDKDriverBaseC::ClearTagMarks(uint16_t value) {
    for (auto& entry : m_tags)
        if (entry.mark == value) entry.mark = 0;
}

int SDKDriverBaseC::ActiveValueSet() const { return m_bBatch && IsScanThread() ? 1 : 0; }

bool SDKDriverBaseC::IsScanThread() const { return m_pScan && m_pScan->ThreadId() == GetCurrentThreadId(); }

// --- capabilities ---

uintptr_t SDKDriverBaseC::CapabilityValue(uint32_t id, uintptr_t defaultValue) {
    const SDKCapabilityC* row = GetCapabilities();
    if (!row) return defaultValue;
    uint32_t section = 0;
    for (; row->id != 0; ++row) {
        if (row->id == cap::kSectionRow) {
            section = static_cast<uint32_t>(row->value);
            if (id == cap::kSectionRow) return row->value;
            continue;
        }
        if (section == cap::kSection && row->id == id) return row->value;
    }
    return defaultValue;
}

int32_t SDKDriverBaseC::FeederCapability() { return static_cast<int32_t>(CapabilityValue(cap::kFeeder, 0)); }

bool SDKDriverBaseC::HasGroup3() { return CapabilityValue(cap::kGroup3, 0) != 0; }

bool SDKDriverBaseC::LargestAreaInch(bool, Rational*) { return false; }

int32_t SDKDriverBaseC::LargestAreaPixels(bool across, int32_t fallback) {
    Rational inches{0, 1};
    if (!LargestAreaInch(across, &inches) || inches.numerator <= 0 || inches.denominator <= 0) return fallback;
    SDKTagBaseC* resolutionTag = FindTag(across ? isis::TAG_XRESOLUTION : isis::TAG_YRESOLUTION);
    if (!resolutionTag) return fallback;
    const Rational resolution = resolutionTag->GetRational(0);
    if (resolution.numerator <= 0 || resolution.denominator <= 0) return fallback;
    // inches * resolution in 64 bits: each factor fits 31 bits
    const int64_t pixels = static_cast<int64_t>(inches.numerator) * resolution.numerator /
                           (static_cast<int64_t>(inches.denominator) * resolution.denominator);
    return pixels > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pixels);
}

const char* SDKDriverBaseC::CapabilityText(uint32_t id) {
    return reinterpret_cast<const char*>(CapabilityValue(id | cap::kText, 0));
}

// --- names and profile files ---

const char* SDKDriverBaseC::ModuleBaseName() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(m_hModule, path, MAX_PATH);
    const char* name = std::strrchr(path, '\\');
    name = name ? name + 1 : path;
    m_baseName.assign(name, std::strcspn(name, "."));
    return m_baseName.c_str();
}

const char* SDKDriverBaseC::ProfileSection() {
    m_section = ModuleBaseName();
    m_section += '-';
    if (SDKTagBaseC* id = FindTag(TAG_SCANNERID)) m_section += id->GetAscii();
    return m_section.c_str();
}

namespace {
std::string ProfileIn(int folder) {
    char base[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, base))) return "setscan.ini";
    return std::string(base) + "\\ISIS Drivers\\setscan.ini";
}
}  // namespace

const char* SDKDriverBaseC::ProfileFileName() {
    m_profile = ProfileIn(CSIDL_APPDATA);
    return m_profile.c_str();
}

const char* SDKDriverBaseC::CommonProfileFileName() {
    m_commonProfile = ProfileIn(CSIDL_COMMON_APPDATA);
    return m_commonProfile.c_str();
}

// --- messages ---

int SDKDriverBaseC::DefaultHandler(uint16_t msg, int32_t p1, int32_t p2) {
    return RuntimeDefaultHandler(m_hRuntime, msg, p1, p2);
}

int SDKDriverBaseC::ForwardToNext(uint16_t msg, int32_t p1, int32_t p2) {
    if (!m_pData || !m_pData->next.entry) return kOk;
    return DefaultHandler(msg, p1, p2);
}

int SDKDriverBaseC::PutScanMessage(SDKMsgC* msg) { return m_qScan.PutBuffer(msg); }

int SDKDriverBaseC::HandleMessage(uint32_t, uint16_t msg, int32_t p1, int32_t p2) {
    if ((msg >= 0x310 && msg <= 0x349) || (msg >= 0x410 && msg <= 0x415)) return HandleTagMessage(msg, p1, p2);
    switch (msg) {
    case PIX_DRV_NDRIVER:
    case PIX_DRV_SDRIVER:
    case PIX_DRV_EDRIVER:
        return kOk;  // PixMain runs the life-cycle operations itself
    case PIX_DRV_SET_DIALOG:
        return RunDialog("SETDIALOG", p1, p2);
    case PIX_DRV_ABOUT:
        if (p2 == 0 || p2 == 1) RunDialog("ABOUTDIALOG", p1, p2);
        else if (p2 == 2) RunDialog("CERTIFIEDDIALOG", p1, p2);
        return kOk;
    case PIX_DRV_CONFIGURE:
        RunDialog("CONFIGUREDIALOG", p1, p2);
        return kOk;
    case PIX_DRV_SET_MORE:
        RunDialog("MOREDIALOG", p1, p2);
        return kOk;
    case PIX_DRV_AREA_DIALOG:
        RunDialog("AREADIALOG", p1, p2);
        return kOk;
    case PIX_DRV_GET_STRING: {
        char* buffer = reinterpret_cast<char*>(static_cast<intptr_t>(p2));
        if (!buffer) return kBadArgument;
        constexpr size_t kStringBufferBytes = 128;  // the size callers pass
        if (!GetDriverString(p1, buffer, kStringBufferBytes)) {
            buffer[0] = '\0';
            return kOutOfMemory;
        }
        return kOk;
    }
    case PIX_DRV_GETINST:
        if (!p2) return kBadArgument;
        *reinterpret_cast<HINSTANCE*>(static_cast<intptr_t>(p2)) = m_hModule;
        return kOk;
    case PIX_DRV_READGAMMAFILE: {
        SDKTagBaseC* buffer = FindTagByName("GammaTableBuffer");
        SDKTagBaseC* length = FindTagByName("GammaTableBufferLength");
        if (!buffer || !length) return kNotSupported;
        const int rc = ReadGammaFile(buffer, length, reinterpret_cast<const char*>(static_cast<intptr_t>(p2)));
        if (rc) return rc;
        uint8_t* out = reinterpret_cast<uint8_t*>(static_cast<intptr_t>(p1));
        constexpr int kGammaEntries = 256;
        if (out)
            for (int i = 0; i < kGammaEntries; ++i) out[i] = static_cast<uint8_t>(buffer->GetLong(i));
        return kOk;
    }
    case PXN_MSG_RESET_SIDE_LISTS:
        return kOk;
    case PIX_DRV_STACK:
    case PIX_DRV_NSTACK:
    case PIX_DRV_NPAGE:
    case PIX_DRV_NZONE:
    case PIX_DRV_FORWARD:
    case PIX_DRV_NDATA:
    case PIX_DRV_DATA:
    case PIX_DRV_EZONE:
    case PIX_DRV_EPAGE:
    case PIX_DRV_ESTACK:
    case PIX_DRV_SCANAHEADCLEAR:
        return HandleScanMessage(msg, p1, p2);
    default:
        // Links (PIX_DRV_SETNEXT) and everything the kit does not know are the runtime's.
        return DefaultHandler(msg, p1, p2);
    }
}

}  // namespace orv::kit
