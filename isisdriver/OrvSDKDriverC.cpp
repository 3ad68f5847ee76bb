// The call-back object: identity, PutBuffer, the kit's flags and texts, the
// profile and the STI device. DrvSend lives in DrvSend.cpp.
#include "OrvSDKDriverC.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SDKDialog.h"
#include "DriverCapabilities.h"
#include "InfoLog.h"
#include "KitRuntime.h"
#include "ModuleInstance.h"
#include "SDKDriver.h"
#include "SDKMsg.h"
#include "SenseErrorMap.h"
#include "SourceName.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

namespace orv::pxn {

using namespace isis;

namespace {
constexpr int32_t kDenominatorMax = 1000000;   // larger denominators lose decimal digits
constexpr const char* kKitVersionText = "QuickDriver Version 1.0.10905.13001";
constexpr char kCopyrightSign = static_cast<char>(169);
constexpr size_t kDriverStringBytes = 128;    // the buffer GetDriverString callers pass
constexpr size_t kSenseRecordFullBytes = 18;  // the fixed-format sense record

const char* TypeName(WORD kind) {
    switch (kind) {
    case ORV_PUT_LONG: return "LONG";
    case ORV_PUT_RATIONAL: return "RAT";
    case ORV_PUT_ASCII: return "ASCII";
    case ORV_PUT_BARDATAREADY: return "BARDATAREADY";
    default: return nullptr;
    }
}

int32_t Gcd(int32_t a, int32_t b) {
    // Euclid's method in 64 bits, because the negated smallest 32-bit number does not fit in 32
    // bits. The signs are dropped, so the divisor of two ordinary numbers is positive; with a zero
    // numerator it is the size of the denominator.
    int64_t x = a < 0 ? -int64_t{a} : a, y = b < 0 ? -int64_t{b} : b;
    while (y) {
        const int64_t t = x % y;
        x = y;
        y = t;
    }
    return static_cast<int32_t>(x);
}

// A writable array and not a literal, because TranslateText returns a char pointer.
char g_empty[1] = "";
}  // namespace

// Brings a fraction to lowest terms in place, then limits its denominator. 300/100 becomes 3/1.
void ReducePutRational(int32_t* numerator, int32_t* denominator) {
    // A zero denominator counts as 1, so 5/0 is passed on as 5/1 and the divisions below cannot
    // divide by zero.
    if (*denominator == 0) *denominator = 1;
    const int32_t divisor = Gcd(*numerator, *denominator);
    if (divisor > 1) {
        *numerator /= divisor;
        *denominator /= divisor;
    }
    // Dropping one decimal digit from both sides nearly keeps the value: 12345677/10000000 becomes
    // 1234567/1000000.
    while (*denominator > kDenominatorMax) {
        *numerator /= 10;
        *denominator /= 10;
    }
}

COrvSDKDriverC::COrvSDKDriverC(SDK_DRIVERC* driver) : m_pDriver(driver) {
    LogTrace("m_pDriver->m_pSDKCustControlInit is 0x%x",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(driver ? driver->m_pSDKCustControlInit : nullptr)));
}

// The control registration belongs to the driver object's field, which PlaceCertifiedWindow also
// frees and refills. Clearing it after the release keeps the same pointer from being freed twice.
COrvSDKDriverC::~COrvSDKDriverC() {
    if (m_pDriver && m_pDriver->m_pSDKCustControlInit) {
        kit::FreeKitControls(m_pDriver->m_pSDKCustControlInit);
        m_pDriver->m_pSDKCustControlInit = nullptr;
    }
}

// Each interface is a separate base class with its own address, so the cast must name the one
// asked for. IUnknown is answered through IOrvPxnDriver, which gives the same pointer each time,
// as COM identity requires.
HRESULT COrvSDKDriverC::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvPxnDriver)) *out = static_cast<IOrvPxnDriver*>(this);
    else if (IsEqualIID(iid, IID_IOrvPxnServices)) *out = static_cast<IOrvPxnServices*>(this);
    else if (IsEqualIID(iid, IID_IOrvPxnSti)) *out = static_cast<IOrvPxnSti*>(this);
    else if (IsEqualIID(iid, IID_IOrvAreaPaint)) *out = static_cast<IOrvAreaPaint*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// --- IOrvPxnDriver ---

int COrvSDKDriverC::PutBuffer(WORD tag, WORD kind, void* value) {
    // The work is done in PutBufferMessage; this shell turns anything thrown there into a return
    // code, so no exception reaches the caller.
    try {
        return PutBufferMessage(tag, kind, value);
    } catch (...) {
        LogError("pMsg is NULL");
        return kOutOfMemory;
    }
}

// Makes the kit message that fits the kind and passes it to the driver's scan queue. What value
// means depends on the kind: the number itself, the address of two numbers, the address of a text,
// or nothing.
int COrvSDKDriverC::PutBufferMessage(WORD tag, WORD kind, void* value) {
    LogTrace("COrvSDKDriverC::PutBuffer(0x%x, %s, 0x%x) start", tag, TypeName(kind),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(value)));
    kit::SDKMsgC* msg = nullptr;
    switch (kind) {
    case ORV_PUT_LONG:
        // The pointer is the number, not an address, so null is the valid value 0 and is not
        // refused.
        msg = new (std::nothrow) kit::SDKMsgTagLongC(tag, static_cast<int32_t>(reinterpret_cast<intptr_t>(value)));
        break;
    case ORV_PUT_RATIONAL: {
        if (!value) {
            LogError("error %s %d", ORV_SOURCE_FILE, __LINE__);
            return kBadArgument;
        }
        // value points to two 32-bit numbers, the numerator first. They are copied to locals, so
        // the reduction leaves the caller's pair unchanged.
        int32_t numerator = static_cast<const int32_t*>(value)[0];
        int32_t denominator = static_cast<const int32_t*>(value)[1];
        ReducePutRational(&numerator, &denominator);
        msg = new (std::nothrow) kit::SDKMsgTagRatC(tag, numerator, denominator);
        break;
    }
    case ORV_PUT_ASCII:
        if (!value) return kBadArgument;
        msg = new (std::nothrow) kit::SDKMsgTagAsciiC(tag, static_cast<const char*>(value));
        break;
    // This kind and the two endorser kinds are bare signals: tag and value are ignored.
    case ORV_PUT_BARDATAREADY: msg = new (std::nothrow) kit::SDKMsgBardataReadyC(); break;
    case ORV_PUT_ENDORSER_START: msg = new (std::nothrow) kit::SDKMsgEndorserDataStartC(); break;
    case ORV_PUT_ENDORSER_READY: msg = new (std::nothrow) kit::SDKMsgEndorserDataReadyC(); break;
    default: break;
    }
    // Reached by a failed allocation and by an unknown kind alike; both return kOutOfMemory.
    if (!msg) {
        LogError("pMsg is NULL");
        return kOutOfMemory;
    }
    LogTrace("m_pDriver->m_qScan.PutBuffer() start");
    // The message is handed over here and not touched or deleted afterwards in this method.
    const int rc = m_pDriver->PutScanMessage(msg);
    LogTrace("m_pDriver->m_qScan.PutBuffer() end");
    LogTrace("COrvSDKDriverC::PutBuffer() end");
    return rc;
}

BYTE COrvSDKDriverC::IsCancelRequested() { return m_pDriver->m_bCancelRequested; }
BYTE COrvSDKDriverC::IsStopRequested() { return m_pDriver->m_bStopRequested; }
BYTE COrvSDKDriverC::IsBatchActive() { return m_pDriver->m_bBatch; }

BYTE COrvSDKDriverC::GetScanQueue(void** out) {
    if (out) *out = &m_pDriver->m_qScan;
    // The return value tells whether the queue is empty, not whether the call worked. The queue
    // stays a member of the driver, and out may be null when only the answer is wanted.
    return m_pDriver->m_qScan.IsEmpty() ? TRUE : FALSE;
}

LONG COrvSDKDriverC::GetCapabilityValue(DWORD id) {
    // A row with id 0 ends the table. An id that is not found gives 0, the same answer as a row
    // whose value is 0.
    for (const kit::SDKCapabilityC* row = m_pDriver->GetCapabilities(); row && row->id != 0; ++row)
        if (row->id == id) return static_cast<LONG>(row->value);
    return 0;
}

// --- IOrvPxnServices ---

char* COrvSDKDriverC::TranslateText(char* text, int size) {
    // Callers get an empty text instead of null, shared by all calls.
    if (!text || !m_pDriver) return g_empty;
    // The source is copied first because the translation is written back over text.
    const std::string original(text);
    const std::string translated = kit::KitTranslate(original.c_str());
    // Cuts the translation to size - 1 characters. With a size of 0 or less the text stays
    // untranslated.
    if (size > 0) std::snprintf(text, static_cast<size_t>(size), "%s", translated.c_str());
    return text;
}

BYTE COrvSDKDriverC::IsSimulationMode() { return m_pDriver->KitSimulation(); }

BYTE COrvSDKDriverC::GetDriverString(int index, char* buffer) {
    if (!buffer) return FALSE;
    // Texts 0 and 1 are answered here, the others by the driver. No size is passed in, so the
    // buffer must hold 128 bytes.
    switch (index) {
    case 0: std::snprintf(buffer, kDriverStringBytes, "%s", kKitVersionText); return TRUE;
    case 1:
        std::snprintf(buffer, kDriverStringBytes, "%s %c", kit::KitTranslate("Copyright").c_str(), kCopyrightSign);
        return TRUE;
    default: return m_pDriver->GetDriverString(index, buffer, kDriverStringBytes) ? TRUE : FALSE;
    }
}

// Module base name, '-' and the application's ScannerID, cut to the cache.
const char* COrvSDKDriverC::GetProfileSection() {
    // An empty first character means not built yet. Once filled, the text is returned by later
    // calls without asking the driver again, and the pointer refers to this object's own memory.
    if (!m_section[0]) std::snprintf(m_section, sizeof m_section, "%s", m_pDriver->ProfileSection());
    return m_section;
}

const char* COrvSDKDriverC::GetHelpFileName() {
    // Kept in the same way as the profile section, here with the module's base name.
    if (!m_helpFile[0]) std::snprintf(m_helpFile, sizeof m_helpFile, "%s", m_pDriver->ModuleBaseName());
    return m_helpFile;
}

// The help resources are looked for in this module itself, so this is null until DllMain has
// stored the handle.
HMODULE COrvSDKDriverC::GetHelpModule() { return ModuleInstance(); }
WORD COrvSDKDriverC::GetDriverId() { return m_pDriver->m_wDriverId; }
const char* COrvSDKDriverC::GetProfileFileName() { return m_pDriver->ProfileFileName(); }
const char* COrvSDKDriverC::GetCommonProfileFileName() { return m_pDriver->CommonProfileFileName(); }
WORD COrvSDKDriverC::GetLanguageId() { return kit::KitGetLanguage(); }
int COrvSDKDriverC::SetLanguageId(WORD language) { return kit::KitSetLanguage(language); }

const char* COrvSDKDriverC::GetDriverProfileName(char* buffer, int size) {
    return m_pDriver->ProfileLib().GetPixProfileName(buffer, size);
}

namespace {
// The profile section of this module, built anew for each call.
struct ModuleName {
    explicit ModuleName(SDK_DRIVERC* driver) { std::snprintf(text, sizeof text, "%s", driver->ModuleBaseName()); }
    char text[MAX_PATH] = {};
};
}  // namespace

int COrvSDKDriverC::GetDriverProfileInt(const char* key, int def) {
    const ModuleName module(m_pDriver);
    return m_pDriver->ProfileLib().GetPixProfileInt(module.text, key, def);
}

int COrvSDKDriverC::GetDriverProfileString(const char* key, const char* def, char* buffer, int size) {
    const ModuleName module(m_pDriver);
    return m_pDriver->ProfileLib().GetPixProfileString(module.text, key, def, buffer, size);
}

int COrvSDKDriverC::WriteDriverProfileString(const char* key, const char* value) {
    const ModuleName module(m_pDriver);
    return m_pDriver->ProfileLib().WritePixProfileString(module.text, key, value);
}

BYTE COrvSDKDriverC::CheckRuntimeValue() {
    int32_t value = 0;
    // FALSE both when the value cannot be read and when it is one of the two values that stand for
    // invalid.
    if (!kit::KitRuntimeValue(m_pDriver->m_hRuntime, &value)) return FALSE;
    return value != runtime::kRuntimeValueInvalidA && value != runtime::kRuntimeValueInvalidB;
}

void COrvSDKDriverC::ClearTagMarks(WORD mark) { m_pDriver->ClearTagMarks(mark); }

// --- IOrvPxnSti ---

int COrvSDKDriverC::InitSTI(const char* name) {
    LogTrace("COrvSDKDriverC::InitSTI(%s) start", name ? name : "(null)");
    LogInfo("Initialize STI(%s) start", name ? name : "(null)");
    try {
        if (name) {
            // The scanner name follows the device named now, even when it cannot be opened.
            CConfig1Tag& config = m_pDriver->DriverTags().Config_1;
            // Must come before Init and Open: if either throws, the name of the previous device is
            // already gone.
            config.ClearFullName();
            m_pDriver->Init();
            LogInfo("Initialize");
            m_pDriver->Open(name);
            LogInfo("Open");
            // GetChoices hands over a list that the caller must delete. Only the asking matters
            // here, now that the device is open; the list itself is not used.
            delete config.GetChoices();
            LogTrace("m_pDriver->>Config_1.GetChoice() done");
        }
        // Also runs without a name, so InitSTI(nullptr) opens nothing and only drops the kept
        // lists.
        m_pDriver->ResetSideLists();
    } catch (int code) {
        LogError("error %d", code);
    } catch (...) {
        LogError("error %d", kOutOfMemory);
    }
    LogInfo("Initialize STI(%s) end", name ? name : "(null)");
    LogTrace("COrvSDKDriverC::InitSTI() end");
    // Failures are caught and logged above, so kOk does not prove that the device is open.
    return kOk;
}

void COrvSDKDriverC::UninitSTI() {
    LogTrace("COrvSDKDriverC::UninitSTI() start");
    LogInfo("Uninitialize STI start");
    try {
        // Uninit comes first, while the device is still open; Close then releases it.
        m_pDriver->Uninit();
        LogInfo("Uninitialize");
        m_pDriver->Close();
        LogInfo("Close");
    } catch (int code) {
        LogError("error %d", code);
    } catch (...) {
        LogError("error %d", kOutOfMemory);
    }
    LogInfo("Uninitialize STI end");
    LogTrace("COrvSDKDriverC::UninitSTI() end");
}

int COrvSDKDriverC::LockDevice(DWORD timeoutMs) {
    try {
        // A lock that was refused and one that failed with an exception give the same code. After
        // kOk the caller must call UnlockDevice.
        return m_pDriver->Lock(timeoutMs) ? kOk : kDeviceLockFailed;
    } catch (...) {
        return kDeviceLockFailed;
    }
}

void COrvSDKDriverC::UnlockDevice() { m_pDriver->Unlock(); }

int COrvSDKDriverC::SendCustom(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD a5) {
    if (!m_pDriver->IsOpen()) return kBadArgument;
    try {
        // The qualified name calls the SDKDevC method directly, even if a derived class overrides
        // it.
        return m_pDriver->kit::SDKDevC::SendCustom(a1, a2, a3, a4, a5);
    } catch (int code) {
        LogError("pSTI->SendCustom() error %d", code);
        return code;
    } catch (...) {
        LogError("pSTI->SendCustom() error %d", kOutOfMemory);
        return kOutOfMemory;
    }
}

// Common path of ExecOut, ExecIn and ExecNoData. The kit reports failures by throwing; here they
// become return codes, so callers must test the result. Nothing is logged.
int COrvSDKDriverC::Exec(void* command, DWORD argument, void* data, DWORD length, int direction) {
    try {
        m_pDriver->Exec(static_cast<const uint8_t*>(command), argument, data, length, direction);
        return kOk;
    } catch (int code) {
        return code;
    } catch (...) {
        return kOutOfMemory;
    }
}

int COrvSDKDriverC::ExecOut(void* command, void* data, DWORD length) {
    // data is sent to the device. Commands with data pass 0 as the argument; only ExecNoData lets
    // the caller set it.
    return Exec(command, 0, data, length, kit::kDirOut);
}
int COrvSDKDriverC::ExecIn(void* command, void* data, DWORD length) {
    return Exec(command, 0, data, length, kit::kDirIn);
}
int COrvSDKDriverC::ExecNoData(void* command, DWORD argument) {
    return Exec(command, argument, nullptr, 0, kit::kDirNone);
}

int COrvSDKDriverC::GetSenseData(void* buffer, DWORD length) {
    // Starts as zeros, so bytes that the device did not deliver reach the caller as 0.
    uint8_t sense[kit::kSenseBytesMax] = {};
    try {
        m_pDriver->GetSenseBytes(sense, static_cast<int>(sizeof sense));
    } catch (int code) {
        return code;
    }
    // A null buffer is allowed: the sense data is fetched and dropped.
    if (!buffer) return kOk;
    // Never more than the 18 bytes of the fixed record: a length of 8 copies 8 bytes, a length of
    // 64 copies 18.
    const DWORD n = length < kSenseRecordFullBytes ? length : static_cast<DWORD>(kSenseRecordFullBytes);
    std::memcpy(buffer, sense, n);
    return kOk;
}

DWORD COrvSDKDriverC::GetSenseInformation() {
    uint8_t sense[kit::kSenseBytesMax] = {};
    try {
        const int n = m_pDriver->GetSenseBytes(sense, static_cast<int>(sizeof sense));
        return SenseData::FromBytes(sense, static_cast<size_t>(n)).dwInformationBytes;
    } catch (int code) {
        LogError("error %d %s %d", code, ORV_SOURCE_FILE, __LINE__);
        // A failed read gives 0, which the caller cannot tell from an information field of 0.
        return 0;
    }
}

// --- IOrvAreaPaint ---

void COrvSDKDriverC::SetPaintCallback(void* function, void*, void*) {
    LogTrace("COrvSDKDriverC::SetPaintCallback(0x%x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(function)));
    // Only the function is kept; the other two arguments are ignored. A new call replaces the
    // earlier function.
    m_pDriver->m_lpfnPaint = function;
}

// Fills the parent window with the kit's certified control, or with a null parent releases the
// control registration.
void COrvSDKDriverC::PlaceCertifiedWindow(HWND parent) {
    if (!parent) {
        kit::FreeKitControls(m_pDriver->m_pSDKCustControlInit);
        m_pDriver->m_pSDKCustControlInit = nullptr;
        return;
    }
    // The old registration is released before the field is overwritten, otherwise its pointer
    // would be lost on a second call.
    kit::FreeKitControls(m_pDriver->m_pSDKCustControlInit);
    // Has to precede CreateWindowExA, which needs the window class to be registered.
    m_pDriver->m_pSDKCustControlInit = kit::RegisterKitControls(ModuleInstance());
    RECT rect = {};
    // Screen coordinates, of which only the differences are used: a parent from (100, 50) to (300,
    // 90) gets a child of 200 by 40 at its own corner.
    GetWindowRect(parent, &rect);
    LogTrace("Certified Rect is (%d %d),(%d %d)", static_cast<int>(rect.left), static_cast<int>(rect.top),
             static_cast<int>(rect.right), static_cast<int>(rect.bottom));
    HWND child = CreateWindowExA(0, kit::kCertifiedClass, "", WS_CHILD | WS_VISIBLE, 0, 0, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, nullptr, ModuleInstance(), nullptr);
    LogTrace("CreateWindow end");
    // The registration is kept after this failure; the next call or the destructor frees it.
    if (!child) {
        LogError("hCertifiedWnd is NULL error %lu", GetLastError());
        return;
    }
    LogTrace("SendMessage(hwnd, WM_GETFONT, 0, 0) start");
    // A new child does not take over its parent's font, so it is asked for here and set below. A
    // result of 0 means that the parent uses the system font, and the child is left as it is.
    const WPARAM font = static_cast<WPARAM>(SendMessageA(parent, WM_GETFONT, 0, 0));
    LogTrace("SendMessage(hwnd, WM_GETFONT, 0, 0) end");
    if (!font) {
        LogTrace("hFont is 0");
        return;
    }
    LogTrace("SendMessage(hwnd, WM_SETFONT, 0x%x, 0) start", static_cast<unsigned>(font));
    // The last argument 0 asks for no immediate redraw.
    SendMessageA(child, WM_SETFONT, font, 0);
    LogTrace("SendMessage(hwnd, WM_SETFONT, 0, 0) end");
}

}  // namespace orv::pxn
