// Hopper.dll's entry, its factory and the feeder control's life: Init, UnInit,
// the core's tag calls to the host driver.
#include "Hopper.h"

#include <cstring>
#include <new>
#include <string>

#include "FeederLog.h"
#include "FeederMsgQueue.h"
#include "FeederResult.h"
#include "HopperModule.h"
#include "orv/IsisErrors.h"
#include "orv/OrvSDKDriver.h"
#include "orv/EntryGuard.h"

using namespace orv;
using namespace orv::feeder;
using namespace orv::isis;

namespace {
HINSTANCE g_instance = nullptr;
constexpr int kClipPanelCtrl = 0;  // CLP_ID_PANELCTRL
constexpr int kDriverNameBytes = 128;

// The profile names a driver of the ISIS runtime's folders: a bare name, no path.
bool IsBareDriverName(const char* name) {
    // Rejects separators, the drive colon and the two dot names: "KS3482V" passes, "C:x" and
    // "..\x" do not.
    return !std::strpbrk(name, "\\/:") && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Recognises two spellings, ignoring case: the bare name and the full path in the Windows
// directory, such as C:\Windows\setscan.ini. Null, or a name in another folder, is no match.
bool IsSetscanIni(const char* file) {
    if (!file) return false;
    if (lstrcmpiA(file, "setscan.ini") == 0) return true;
    char windows[MAX_PATH] = "";
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    // Zero means the call failed, and a result of MAX_PATH or more means the path did not fit, so
    // the buffer cannot be used.
    if (n == 0 || n >= MAX_PATH) return false;
    const std::string full = std::string(windows) + "\\setscan.ini";
    return lstrcmpiA(file, full.c_str()) == 0;
}
}  // namespace

namespace orv::feeder {
HINSTANCE HopperInstance() { return g_instance; }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        // Stops thread attach and detach notices; the entry handles just the process ones.
        DisableThreadLibraryCalls(instance);
        OpenInfoLog(instance, "MAIN");
    } else if (reason == DLL_PROCESS_DETACH) {
        CloseInfoLog();
    }
    return TRUE;
}

extern "C" HRESULT ORV_STDCALL CreateHopper(IUnknown** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() {
        LogTrace("CreateHopper start");
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        auto* hopper = new (std::nothrow) CHopper();
        // The nothrow form yields null instead of throwing. On success the object already counts
        // one reference, which passes to the caller without an AddRef.
        if (!hopper) return E_OUTOFMEMORY;
        *out = static_cast<IHopperSlots*>(hopper);
        LogTrace("CreateHopper end");
        return S_OK;
    });
}

namespace orv::feeder {

CHopper::CHopper() { LogTrace("==== CHopper (feeder control) ===="); }

CHopper::~CHopper() {
    LogTrace("==== ~CHopper (feeder control) ====");
    // The record holds a plain pointer to m_feeder and writes a tag back through it, so it has to
    // go while the driver object still exists.
    DisposePanelRecord(m_panelRecord);
    m_panelRecord = nullptr;
    if (m_panel) m_panel->Release();
    m_panel = nullptr;
    if (m_scanningEvent) CloseHandle(m_scanningEvent);
    // m_scan also keeps a plain pointer to the driver object, hence it is destroyed first.
    m_scan.reset();
    m_feeder.reset();
}

HRESULT CHopper::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Several bases derive from IUnknown, so the cast names one of them. IID_IUnknown thereby
    // gives the same pointer on each query, as COM identity requires.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvHopper)) *out = static_cast<IHopperSlots*>(this);
    else if (IsEqualIID(iid, IID_IOrvScanCtrl)) *out = static_cast<IOrvScanCtrl*>(this);
    else if (IsEqualIID(iid, IID_IOrvDeviceChange)) *out = static_cast<IOrvDeviceChange*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CHopper::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG CHopper::Release() {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    // Uses the local count, because the object may have been deleted on the line before.
    return static_cast<ULONG>(n);
}

// Builds the control in dependent steps: semaphores, host driver, scan control with its mini
// driver, then the panel interface from the core's clipboard. A failing step returns its code and
// leaves what was built so far in the members, to be replaced by a later Init or freed by the
// destructor.
int CHopper::Init(IUnknown* driver) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CHopper::Init(0x%x) start 0", Ptr(driver));
        if (!driver) {
            LogTrace("pDriver==NULL error");
            return kBadArgument;
        }
        IOrvCommonInformation* ci = nullptr;
        HRESULT hr = driver->QueryInterface(IID_IOrvCommonInformation, reinterpret_cast<void**>(&ci));
        if (FAILED(hr) || !ci) {
            LogTrace("pDriver->QueryInterface(IID_IOrvCommonInformation, (void**)&ci) error 0x%x",
                     static_cast<unsigned>(hr));
            return kBadArgument;
        }
        // Releases ci on each way out of the lambda, including the early returns below.
        struct Releaser {
            IUnknown* p;
            ~Releaser() { p->Release(); }
        } releaseCi{ci};

        LogTrace("CHopper::Init(0x%x) start", Ptr(driver));
        g_MsgQueue.CreateSemaphores();

        m_feeder.reset(new (std::nothrow) CFeederDriver());
        if (!m_feeder) {
            LogTrace("no memory %s %d", FEEDER_FILE, __LINE__);
            return kOutOfMemory;
        }

        // A name supplied by the core wins. The profile is consulted just in simulation mode;
        // without a name and outside that mode, Init ends with kFeederNotConnected.
        const char* name = ci->GetInformationString(ORV_INFO_FEEDER_DRIVER_NAME);
        char profileName[kDriverNameBytes] = "";
        if (!name || !*name) {
            if (!ci->IsSimulationMode()) {
                LogTrace("error %s %d", FEEDER_FILE, __LINE__);
                return kFeederNotConnected;
            }
            ci->GetDriverProfileString("FeederDriverName", "KS3482V", profileName, kDriverNameBytes);
            // Forces an end inside the 128 bytes even if the profile value fills them, as the
            // check below reads up to the terminator.
            profileName[kDriverNameBytes - 1] = '\0';
            // The profile is the user's: a path there would load any module as the host driver.
            if (!IsBareDriverName(profileName)) {
                LogTrace("error %s %d", FEEDER_FILE, __LINE__);
                return kBadArgument;
            }
            name = profileName;
        }
        int rc = m_feeder->Init(name);
        if (rc != 0) {
            LogTrace("m_feeder->Init() error %d", rc);
            return rc;
        }

        m_scan.reset(new (std::nothrow) CFeederScanCtrl(m_feeder.get()));
        if (!m_scan) {
            LogTrace("no memory %s %d", FEEDER_FILE, __LINE__);
            return kOutOfMemory;
        }
        rc = m_scan->InitMinDvr();
        if (rc != 0) {
            LogTrace("m_scan->Init() err %d", rc);
            return rc;
        }

        m_driver = driver;
        IOrvClipBoard* clip = nullptr;
        hr = driver->QueryInterface(IID_IOrvClipBoard, reinterpret_cast<void**>(&clip));
        if (FAILED(hr) || !clip) {
            LogTrace("pDriver->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), FEEDER_FILE, __LINE__);
            return MapWin32HResultToPixError(hr, kBadArgument);
        }
        IUnknown* unknown = nullptr;
        const int got = clip->get_from_clipboad(kClipPanelCtrl, &unknown);
        // A negative result is treated as an HRESULT and mapped; a result that is not negative but
        // comes with a null object falls under the same error path.
        if (got < 0 || !unknown) {
            LogTrace("clip->get_from_clipboad(CLP_ID_PANELCTRL, &unknown) %d %s %d", got, FEEDER_FILE, __LINE__);
            clip->Release();
            return MapWin32HResultToPixError(got, kBadArgument);
        }
        // A repeated Init would otherwise leak the reference taken by the previous one.
        if (m_panel) m_panel->Release();
        m_panel = nullptr;
        hr = unknown->QueryInterface(IID_IOrvPanelScanCtrl, reinterpret_cast<void**>(&m_panel));
        if (FAILED(hr) || !m_panel) {
            m_panel = nullptr;
            LogTrace("unknown->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), FEEDER_FILE, __LINE__);
            unknown->Release();
            clip->Release();
            return MapWin32HResultToPixError(hr, kBadArgument);
        }
        clip->Release();
        // The query above took a separate reference for m_panel, so the clipboard's object can be
        // let go.
        unknown->Release();
        LogTrace("CHopper::Init() end");
        return 0;
    });
}

void CHopper::UnInit() {
    orv::Guarded([&] {
        LogTrace("CHopper::UnInit() start");
        // The mini driver is unloaded before the host driver is shut down. Both objects stay
        // allocated until the destructor or another Init.
        if (m_scan) m_scan->UninitMinDvr();
        if (m_feeder) m_feeder->UnInit();
        LogTrace("CHopper::UnInit() end");
    });
}

int CHopper::DrvSend(WORD msg, LONG p1, LONG p2) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (!m_feeder || !m_feeder->IsLoaded()) return kBadArgument;
        // The message is tested before p2 is read as a file name, since for other messages p2 may
        // be a plain number. Saving or restoring with setscan.ini then sends 0 in place of the
        // name, while other file names pass through unchanged.
        if ((msg == PIX_TAG_SAVE_FILE || msg == PIX_TAG_RESTORE_FILE) &&
            IsSetscanIni(reinterpret_cast<const char*>(static_cast<intptr_t>(p2)))) {
            LogTrace("change \"setscan.ini\" to NULL(2)");
            p2 = 0;
        }
        return m_feeder->DrvSend(msg, p1, p2);
    });
}

int CHopper::GetInfo(ORVDEVICEINFO*) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // Answers success and leaves the caller's structure untouched.
        LogTrace("CHopper::GetInfo()");
        return 0;
    });
}

int CHopper::Arrival(IUnknown*) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CHopper::Arrival()");
        return 0;
    });
}

int CHopper::Remove() {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CHopper::Remove()");
        return 0;
    });
}

}  // namespace orv::feeder
