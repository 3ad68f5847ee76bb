#include "StiCtrl.h"

#include <cstring>
#include <new>

#include "CoreInterfaces.h"
#include "CriticalSectionLock.h"
#include "InfoLog.h"
#include "ScannerInformation.h"
#include "orv/EntryGuard.h"
#include "orv/IsisErrors.h"
#include "orv/ScannerInfo.h"
#include "SourceName.h"

namespace orv::core {

namespace {

constexpr const char* kAtomName = "StiCtrl";
constexpr const char* kClassName = "NORVI Flatbed Scanner Unit 470 STI Monitoring class";
constexpr const char* kWindowTitle = "norvi-elec driver";
constexpr const char* kMenuName = "menu name";
constexpr const char* kThreadName = "Device";
constexpr const char* kConnectionKey = "Connection";
constexpr int kConnectionNameBytes = 128;
constexpr WPARAM kDevNodesChanged = 7;  // DBT_DEVNODES_CHANGED: a change put off to a batch's end

// The window finds its monitor through a property keyed by this atom.
ATOM g_atom = 0;
CStiCtrl::ChangeHook g_changeHook = nullptr;

ORVSCANNERINFO FreshRecord() {
    ORVSCANNERINFO info;
    memset(&info, 0, sizeof(info));
    info.size = kScannerInfoSize;
    return info;
}

}  // namespace

CStiCtrl::CStiCtrl() {
    InitializeCriticalSection(&m_lock);
    InitializeCriticalSection(&m_changeLock);
    InitializeCriticalSection(&m_ownerLock);
}

CStiCtrl::~CStiCtrl() {
    // An owner that deletes the monitor itself waits for the thread; StopSti
    // hands a thread that does not end over instead.
    if (!uninit()) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    DeleteCriticalSection(&m_ownerLock);
    DeleteCriticalSection(&m_changeLock);
    DeleteCriticalSection(&m_lock);
}

// What one device change works on, counted for as long as it runs: the
// scanner information and the core it tells. The driver's end lets go of the
// owner without waiting for a change that takes long (an arrival whose unit
// commands each may take a minute); such a change keeps both alive, finds the
// owner gone at its next step and returns, and its release may be the last.
class CStiCtrl::OwnerHold {
public:
    explicit OwnerHold(CStiCtrl& monitor) {
        CriticalSectionLock hold(monitor.m_ownerLock);
        if (monitor.m_owner == nullptr) return;
        m_info = monitor.m_owner;
        m_info->AddRef();
        m_core = m_info->Owner();
        if (m_core) m_core->AddRef();
    }
    ~OwnerHold() {
        if (m_core) m_core->Release();
        if (m_info) m_info->Release();
    }
    OwnerHold(const OwnerHold&) = delete;
    OwnerHold& operator=(const OwnerHold&) = delete;

    COrvScannerInformation* info() const { return m_info; }
    IISIS* core() const { return m_core; }

private:
    COrvScannerInformation* m_info = nullptr;
    IISIS* m_core = nullptr;
};

bool CStiCtrl::OwnerGone() {
    CriticalSectionLock hold(m_ownerLock);
    return m_owner == nullptr;
}

void CStiCtrl::SetChangeHook(ChangeHook hook) { g_changeHook = hook; }

void CStiCtrl::SetScanning(bool scanning) {
    CriticalSectionLock hold(m_changeLock);
    m_scanning = scanning ? 1 : 0;
    // A unit pulled out mid-batch must still be taken down: the change put
    // off during the batch goes to the monitor's thread now.
    if (!scanning && m_changePending) {
        m_changePending = 0;
        if (m_window != nullptr) PostMessageA(m_window, WM_DEVICECHANGE, kDevNodesChanged, 0);
    }
}

// What Init and the monitor thread share until the thread checks in. Init
// may give up waiting first: the thread then owns nothing of the monitor,
// which may be gone, and takes down what it made itself. Each side drops its
// reference; the last one frees the block.
struct CStiCtrl::StartBlock {
    enum : LONG { kWaiting, kCheckedIn, kAbandoned };
    volatile LONG refs = 2;
    volatile LONG state = kWaiting;
    HANDLE started = nullptr;  // auto-reset, signalled once the thread checked in
    CStiCtrl* monitor = nullptr;
    HMODULE module = nullptr;  // this module, held while the thread runs its code

    void Release() {
        if (InterlockedDecrement(&refs) != 0) return;
        CloseHandle(started);
        delete this;
    }
};

namespace {
DWORD g_startWaitMs = 30000;
DWORD g_stopWaitMs = 30000;
CStiCtrl::StartHook g_startHook = nullptr;
}  // namespace

void CStiCtrl::SetStartHook(StartHook hook) { g_startHook = hook; }

void CStiCtrl::SetWaitBounds(DWORD startMs, DWORD stopMs) {
    g_startWaitMs = startMs;
    g_stopWaitMs = stopMs;
}

namespace {
// Messages sent to this thread are answered while it waits: the monitor
// thread may send to a window of this one (a hook or an owner while its
// window is made, a device's dialog during a change), and a plain wait would
// deadlock on it.
bool WaitAnswering(HANDLE object, DWORD boundMs) {
    const ULONGLONG end = GetTickCount64() + boundMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD result = MsgWaitForMultipleObjects(1, &object, FALSE, left, QS_SENDMESSAGE);
        if (result == WAIT_OBJECT_0) return true;
        if (result != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
}  // namespace

int CStiCtrl::Init(COrvScannerInformation* owner) {
    if (SimulationValue() != 0 || m_thread != nullptr) return 0;
    StartBlock* start = new (std::nothrow) StartBlock;
    if (start == nullptr) return isis::kOutOfMemory;
    start->started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (start->started == nullptr) {
        delete start;
        return isis::kOutOfMemory;
    }
    m_started = start->started;
    m_ready = 1;
    {
        CriticalSectionLock hold(m_ownerLock);
        m_owner = owner;
    }
    start->monitor = this;
    // A thread that outlives an abandoned start still runs this module's code.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&CStiCtrl::proc),
                       &start->module);
    m_thread = CreateThread(nullptr, 0, proc, start, 0, nullptr);
    if (m_thread == nullptr) {
        if (start->module) FreeLibrary(start->module);
        start->refs = 1;
        start->Release();
        m_started = nullptr;
        return isis::kOutOfMemory;
    }
    if (!WaitAnswering(start->started, g_startWaitMs)) {
        if (InterlockedCompareExchange(&start->state, StartBlock::kAbandoned, StartBlock::kWaiting) ==
            StartBlock::kWaiting) {
            // The application goes on without device-change notices; the
            // thread, should it come, takes its window down and ends.
            LogError("The monitor thread did not start within %u ms", static_cast<unsigned>(g_startWaitMs));
            CloseHandle(m_thread);
            m_thread = nullptr;
            m_ready = 0;
        } else {
            // Checked in just now: the signal follows at once.
            WaitForSingleObject(start->started, INFINITE);
        }
    }
    m_started = nullptr;
    start->Release();
    return m_thread != nullptr && m_ready ? 0 : isis::kOutOfMemory;
}

bool CStiCtrl::uninit() {
    {
        CriticalSectionLock hold(m_ownerLock);
        m_owner = nullptr;
    }
    if (m_thread == nullptr) return true;
    LogTrace("CStiCtrl::uninit() start");
    if (m_window != nullptr) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
        if (!WaitAnswering(m_thread, g_stopWaitMs)) {
            LogError("The monitor thread did not end within %u ms", static_cast<unsigned>(g_stopWaitMs));
            return false;
        }
    } else {
        LogTrace("m_hWnd is NULL %s %d", ORV_SOURCE_NAME, __LINE__);
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
    LogTrace("CStiCtrl::uninit() end");
    return true;
}

void CStiCtrl::HandOver() {
    CloseHandle(m_thread);
    m_thread = nullptr;
    if (InterlockedDecrement(&m_users) == 0) delete this;
}

// A fault on the monitor thread (no memory) ends the monitor, not the
// application; the thread still gives back its hold on this module.
DWORD WINAPI CStiCtrl::proc(LPVOID start) {
    HMODULE module = static_cast<StartBlock*>(start)->module;
    const DWORD code = GuardEntry(
        [start]() -> DWORD {
            Run(static_cast<StartBlock*>(start));
            return 0;
        },
        [](EntryFault) -> DWORD {
            LogError("CStiCtrl::proc() failed and ends");
            return 1;
        });
    if (module) FreeLibraryAndExitThread(module, code);
    return code;
}

void CStiCtrl::Run(StartBlock* start) {
    if (CInfoLogger::Instance().handle()) CInfoLogger::Instance().SetThreadName(kThreadName);
    LogTrace("CStiCtrl::proc() start");

    // Until the check-in below only what this thread made is touched: Init
    // may have given up and the monitor may be gone.
    bool ready = true;
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = kMenuName;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        LogError("RegisterClass error %d", static_cast<int>(GetLastError()));
        ready = false;
    }
    HWND window = nullptr;
    if (ready) {
        window = CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        if (window == nullptr) {
            LogError("CreateWindow error %d", static_cast<int>(GetLastError()));
            ready = false;
        }
    }
    bool atomAdded = false;
    if (ready) {
        ATOM atom = AddAtomA(kAtomName);
        atomAdded = atom != 0;
        if (atomAdded) g_atom = atom;
        else ready = false;
    }
    if (ready && !SetPropA(window, MAKEINTATOM(g_atom), start->monitor)) {
        LogError("SetProp error %d", static_cast<int>(GetLastError()));
        ready = false;
    }
    if (g_startHook) g_startHook();

    if (InterlockedCompareExchange(&start->state, StartBlock::kCheckedIn, StartBlock::kWaiting) !=
        StartBlock::kWaiting) {
        if (window != nullptr) RemovePropA(window, MAKEINTATOM(g_atom));
        start->Release();
        EndWindow(window, atomAdded);
        return;
    }
    CStiCtrl* self = start->monitor;
    self->m_window = ready ? window : nullptr;
    self->m_ready = ready ? 1 : 0;
    if (ready) self->m_users = 2;  // the owner and this thread: see HandOver
    SetEvent(start->started);
    start->Release();
    if (!ready) {
        // Nothing half made stays behind: the window would die with the
        // thread, the atom and the class would not.
        EndWindow(window, atomAdded);
        return;
    }

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    self->m_window = nullptr;
    EndWindow(window, atomAdded);
    LogTrace("CStiCtrl::proc() end");
    if (InterlockedDecrement(&self->m_users) == 0) delete self;
}

void CStiCtrl::EndWindow(HWND window, bool atomAdded) {
    // The atom is counted: each monitor deletes only its own addition.
    if (atomAdded) DeleteAtom(g_atom);
    if (window != nullptr) DestroyWindow(window);
    if (!UnregisterClassA(kClassName, nullptr)) LogError("UnregisterClass error %d", static_cast<int>(GetLastError()));
}

LRESULT CALLBACK CStiCtrl::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        RemovePropA(window, MAKEINTATOM(g_atom));
        PostQuitMessage(0);
        return 0;
    case WM_DEVICECHANGE: {
        // A change that fails (no memory) is dropped; the next one is handled.
        auto* self = static_cast<CStiCtrl*>(GetPropA(window, MAKEINTATOM(g_atom)));
        if (self) GuardEntry([self] { self->OnDeviceChange(); }, [](EntryFault) { LogError("Device Change failed"); });
        return 0;
    }
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

void CStiCtrl::OnDeviceChange() {
    LogTrace("Device Change start");
    // Held through the whole change: a batch start waits for its end.
    CriticalSectionLock hold(m_changeLock);
    if (m_scanning) {
        LogTrace("ignore");
        LogTrace("Driver is scanning");
        m_changePending = 1;
        return;
    }
    if (g_changeHook) g_changeHook();
    OwnerHold owner(*this);
    if (owner.info() == nullptr || owner.core() == nullptr) {
        LogTrace("Device Change end -> the driver is ending.");
        return;
    }
    DeviceChange(owner);
}

// Between its steps the change looks whether the driver is ending: then the
// owner it holds is kept only until it returns.
void CStiCtrl::DeviceChange(const OwnerHold& owner) {
    COrvScannerInformation* const information = owner.info();
    IISIS* const core = owner.core();
    information->Refresh();
    if (OwnerGone()) return;

    ORVSCANNERINFO info = FreshRecord();
    HRESULT hr = CheckScannerConnection(GetModuleHandleA(nullptr), &info, nullptr);
    const bool connected = SUCCEEDED(hr) && info.flatbed_sti_name[0] != '\0';
    if (OwnerGone()) return;

    if (!connected) {
        {
            CriticalSectionLock hold(information->Lock());
            core->DeviceRemove();
        }
        m_connected = 0;
        LogTrace("Device Change end -> scanner is disconnected.");
        return;
    }

    if (m_connected) {
        LogTrace("Device Change end -> scanner is connected.");
    } else {
        LogTrace("scanner is connected.--> re connect");
        m_needReconnect = 1;
        int result = ReconnectCheck();
        if (result != 0) {
            LogTrace("Device Change end -> ReconnectCheck() error %d", result);
            m_connected = 0;
            m_needReconnect = 0;
        } else {
            LogTrace("Device Change end -> ReconnectCheck() end");
        }
        if (OwnerGone()) return;
    }
    CriticalSectionLock hold(information->Lock());
    core->DeviceArrival();
}

// Taken first of the two locks: the owner's lock is entered only inside.
int CStiCtrl::ReconnectCheck() {
    CriticalSectionLock hold(m_lock);
    if (m_needReconnect) {
        LogTrace("NeedReconnect return true in CSti");
        OwnerHold owner(*this);
        bool services = false;
        const bool alive = owner.info() && owner.info()->WithDriver([&](IOrvPxnSti* sti, IISIS*) {
            RefreshConnectionKeyInSetscanIni(sti);
            IOrvPxnServices* found = nullptr;
            services = SUCCEEDED(sti->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&found)));
            if (found) found->Release();
        });
        if (alive && !services) {
            LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
            return isis::kBadArgument;
        }
        int result = owner.info() ? Reconnect(*owner.info()) : isis::kNoDevice;
        int coreResult = isis::kBadArgument;
        if (owner.info() && owner.core()) {
            CriticalSectionLock ownerHold(owner.info()->Lock());
            coreResult = owner.core()->Reconnect();
        }
        if (result == 0 && coreResult == 0) {
            LogTrace("CStiCtrl::ReconnectOK()");
            m_connected = 1;
            m_needReconnect = 0;
            return 0;
        }
        // connected stays clear: the next device change tries again.
        LogError("Reconnect() failed %d", result != 0 ? result : coreResult);
        return 0;
    }
    if (!m_connected) {
        LogError("The Scanner is disconnected !!!!!");
        LogError("The Scanner is disconnected !!!!!");
        return isis::kNoDevice;
    }
    return 0;
}

int CStiCtrl::Reconnect(COrvScannerInformation& owner) {
    LogTrace("Reconnect() start");
    if (!owner.WithDriver([](IOrvPxnSti* sti, IISIS*) { sti->UninitSTI(); })) return isis::kNoDevice;
    char name[kConnectionNameBytes] = {};
    GetConnectionName(name);
    // The detection takes a while: a driver that ended meanwhile opens no device.
    int result = isis::kNoDevice;
    owner.WithDriver([&](IOrvPxnSti* sti, IISIS*) { result = sti->InitSTI(name); });
    if (result != 0) {
        LogError("pExec->InitSTI(%s) failed %d", name, result);
        return result;
    }
    LogTrace("Reconnect() end");
    return 0;
}

void CStiCtrl::GetConnectionName(char* name) {
    LogTrace("GetConnectionName() start");
    ORVSCANNERINFO info = FreshRecord();
    HRESULT hr = CheckScannerConnection(GetModuleHandleA(nullptr), &info, name);
    if (FAILED(hr)) LogError("error 0x%x %s %d", static_cast<unsigned>(hr), ORV_SOURCE_NAME, __LINE__);
    LogTrace("GetConnectionName() end (%s)", name);
}

void CStiCtrl::RefreshConnectionKeyInSetscanIni(IOrvPxnSti* sti) {
    LogTrace("CStiCtrl::RefreshConnectionKeyInSetscanIni() start");
    IOrvPxnServices* services = nullptr;
    if (SUCCEEDED(sti->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services)))) {
        services->WriteDriverProfileString(kConnectionKey, "");
        services->Release();
    } else {
        LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
    }
    LogTrace("CStiCtrl::RefreshConnectionKeyInSetscanIni() end");
}

}  // namespace orv::core
