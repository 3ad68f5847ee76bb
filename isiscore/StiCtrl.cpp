#include "StiCtrl.h"

#include <cstring>

#include "CoreInterfaces.h"
#include "CriticalSectionLock.h"
#include "InfoLog.h"
#include "ScannerInformation.h"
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

CStiCtrl::CStiCtrl(IOrvPxnSti* sti) : m_sti(sti) {
    InitializeCriticalSection(&m_lock);
    InitializeCriticalSection(&m_changeLock);
}

CStiCtrl::~CStiCtrl() {
    uninit();
    DeleteCriticalSection(&m_changeLock);
    DeleteCriticalSection(&m_lock);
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

int CStiCtrl::Init(COrvScannerInformation* owner) {
    if (SimulationValue() != 0 || m_thread != nullptr) return 0;
    m_started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (m_started == nullptr) return isis::kOutOfMemory;
    m_ready = 1;
    m_owner = owner;
    m_thread = CreateThread(nullptr, 0, proc, this, 0, nullptr);
    if (m_thread == nullptr) {
        CloseHandle(m_started);
        m_started = nullptr;
        return isis::kOutOfMemory;
    }
    WaitForSingleObject(m_started, INFINITE);
    CloseHandle(m_started);
    m_started = nullptr;
    return m_ready ? 0 : isis::kOutOfMemory;
}

void CStiCtrl::uninit() {
    if (m_thread == nullptr) return;
    LogTrace("CStiCtrl::uninit() start");
    if (m_window != nullptr) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
        WaitForSingleObject(m_thread, INFINITE);
    } else {
        LogTrace("m_hWnd is NULL %s %d", ORV_SOURCE_NAME, __LINE__);
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
    LogTrace("CStiCtrl::uninit() end");
}

DWORD WINAPI CStiCtrl::proc(LPVOID self) {
    static_cast<CStiCtrl*>(self)->Run();
    return 0;
}

void CStiCtrl::Run() {
    if (CInfoLogger::Instance().handle()) CInfoLogger::Instance().SetThreadName(kThreadName);
    LogTrace("CStiCtrl::proc() start");

    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = kMenuName;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        LogError("RegisterClass error %d", static_cast<int>(GetLastError()));
        m_ready = 0;
    }
    if (m_ready) {
        m_window = CreateWindowExA(0, kClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        if (m_window == nullptr) {
            LogError("CreateWindow error %d", static_cast<int>(GetLastError()));
            m_ready = 0;
        }
    }
    bool atomAdded = false;
    if (m_ready) {
        ATOM atom = AddAtomA(kAtomName);
        atomAdded = atom != 0;
        if (atomAdded) g_atom = atom;
        else m_ready = 0;
    }
    if (m_ready && !SetPropA(m_window, MAKEINTATOM(g_atom), this)) {
        LogError("SetProp error %d", static_cast<int>(GetLastError()));
        m_ready = 0;
    }
    const bool ready = m_ready != 0;
    // Init owns the event until this signal; after it only the thread's own
    // copy of the ready flag counts.
    SetEvent(m_started);
    if (!ready) {
        // Nothing half made stays behind: the window would die with the
        // thread, the atom and the class would not.
        EndWindow(atomAdded);
        return;
    }

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    EndWindow(atomAdded);
    LogTrace("CStiCtrl::proc() end");
}

void CStiCtrl::EndWindow(bool atomAdded) {
    // The atom is counted: each monitor deletes only its own addition.
    if (atomAdded) DeleteAtom(g_atom);
    if (m_window != nullptr) DestroyWindow(m_window);
    m_window = nullptr;
    if (!UnregisterClassA(kClassName, nullptr)) LogError("UnregisterClass error %d", static_cast<int>(GetLastError()));
}

LRESULT CALLBACK CStiCtrl::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        RemovePropA(window, MAKEINTATOM(g_atom));
        PostQuitMessage(0);
        return 0;
    case WM_DEVICECHANGE: {
        auto* self = static_cast<CStiCtrl*>(GetPropA(window, MAKEINTATOM(g_atom)));
        if (self) self->OnDeviceChange();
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
    DeviceChange();
}

void CStiCtrl::DeviceChange() {
    IISIS* core = m_owner->Owner();
    if (core == nullptr) return;
    m_owner->Refresh();

    ORVSCANNERINFO info = FreshRecord();
    HRESULT hr = CheckScannerConnection(GetModuleHandleA(nullptr), &info, nullptr);
    const bool connected = SUCCEEDED(hr) && info.flatbed_sti_name[0] != '\0';

    if (!connected) {
        {
            CriticalSectionLock hold(m_owner->Lock());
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
    }
    CriticalSectionLock hold(m_owner->Lock());
    core->DeviceArrival();
}

// Taken first of the two locks: the owner's lock is entered only inside.
int CStiCtrl::ReconnectCheck() {
    CriticalSectionLock hold(m_lock);
    if (m_needReconnect) {
        LogTrace("NeedReconnect return true in CSti");
        RefreshConnectionKeyInSetscanIni();
        IOrvPxnServices* services = nullptr;
        if (FAILED(m_sti->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services)))) {
            LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
            return isis::kBadArgument;
        }
        services->Release();
        int result = Reconnect(m_sti);
        int coreResult = 0;
        {
            CriticalSectionLock ownerHold(m_owner->Lock());
            IISIS* core = m_owner->Owner();
            coreResult = core ? core->Reconnect() : isis::kBadArgument;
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

int CStiCtrl::Reconnect(IOrvPxnSti* sti) {
    LogTrace("Reconnect() start");
    sti->UninitSTI();
    char name[kConnectionNameBytes] = {};
    GetConnectionName(name);
    int result = sti->InitSTI(name);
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

void CStiCtrl::RefreshConnectionKeyInSetscanIni() {
    LogTrace("CStiCtrl::RefreshConnectionKeyInSetscanIni() start");
    IOrvPxnServices* services = nullptr;
    if (SUCCEEDED(m_sti->QueryInterface(IID_IOrvPxnServices, reinterpret_cast<void**>(&services)))) {
        services->WriteDriverProfileString(kConnectionKey, "");
        services->Release();
    } else {
        LogError("error %s %d", ORV_SOURCE_NAME, __LINE__);
    }
    LogTrace("CStiCtrl::RefreshConnectionKeyInSetscanIni() end");
}

}  // namespace orv::core
