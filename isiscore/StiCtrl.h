// CStiCtrl: the device-change monitor of a driver instance. A hidden window on
// a thread of its own receives WM_DEVICECHANGE, refreshes the scanner
// information, re-opens the driver module's STI device when the flatbed comes
// back and tells the core to attach or detach its devices.
#pragma once

#include <windows.h>

#include "orv/IsisCore.h"

namespace orv::core {

class COrvScannerInformation;

class CStiCtrl {
public:
    CStiCtrl();
    ~CStiCtrl();
    CStiCtrl(const CStiCtrl&) = delete;
    CStiCtrl& operator=(const CStiCtrl&) = delete;

    // Starts the monitor thread and waits until its window is ready; 0 at
    // once in simulation or when the thread runs already; -4500 when the
    // thread or its window could not be made.
    int Init(COrvScannerInformation* owner);
    // Lets go of the owner (a change still running finds it gone at its next
    // step and returns), closes the window and waits (bounded, answering
    // messages sent to this thread) for the thread; never on the monitor
    // thread. False when the thread is still running: the caller then hands
    // the monitor over to it (HandOver) instead of deleting it, and that
    // change still holds the owner and its core.
    bool uninit();
    // After a failed uninit: the thread frees the monitor when it ends (at
    // once when it has ended meanwhile). The caller drops its pointer.
    void HandOver();
    // Closes the driver module's STI device and opens it again under the
    // flatbed's current connection name; each call into the driver module
    // goes through the owner's WithDriver, so an ended driver's device is
    // neither closed nor opened (-4536).
    int Reconnect(COrvScannerInformation& owner);
    // name (128 bytes) receives "STI - " and the flatbed's instance.
    void GetConnectionName(char* name);
    // Empties the driver profile's "Connection" key.
    void RefreshConnectionKeyInSetscanIni(IOrvPxnSti* sti);
    int ReconnectCheck();

    // Set during a batch: a device change that comes meanwhile is put off
    // and handled once the batch ends (several make one). A batch
    // and a device change exclude each other: setting waits until a change
    // under way (its removal of the devices included) has ended, so that a
    // batch never starts on devices that are being taken down. Never call it
    // holding the owner's lock (the change takes that lock inside its own).
    void SetScanning(bool scanning);

    // Tests: called on the monitor thread once a device change has passed the
    // scanning check, before it touches anything (null: none).
    using ChangeHook = void (*)();
    static void SetChangeHook(ChangeHook hook);
    // Tests: called on the monitor thread once its window is made, before it
    // tells Init (null: none).
    using StartHook = void (*)();
    static void SetStartHook(StartHook hook);
    // Tests: the bounds of Init's wait for the thread and of uninit's (ms).
    static void SetWaitBounds(DWORD startMs, DWORD stopMs);
    bool IsThreadStarted() const { return m_thread != nullptr; }
    bool IsConnected() const { return m_connected != 0; }

private:
    struct StartBlock;
    static DWORD WINAPI proc(LPVOID start);
    static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    static void Run(StartBlock* start);
    class OwnerHold;
    void OnDeviceChange();
    void DeviceChange(const OwnerHold& owner);
    // The owner has been let go of: the driver is ending.
    bool OwnerGone();
    static void EndWindow(HWND window, bool atomAdded);

    HANDLE m_thread = nullptr;
    HANDLE m_started = nullptr;     // only during Init
    volatile BYTE m_ready = 0;
    HWND m_window = nullptr;
    volatile BYTE m_connected = 1;
    volatile BYTE m_needReconnect = 0;
    CRITICAL_SECTION m_lock;        // guards ReconnectCheck
    CRITICAL_SECTION m_changeLock;  // a whole device change, or a change of the scanning flag
    // Counted by each change while it runs; cleared by uninit under m_ownerLock.
    COrvScannerInformation* m_owner = nullptr;
    CRITICAL_SECTION m_ownerLock;
    volatile BYTE m_scanning = 0;
    // A change arrived during the batch: it is handled once the batch ends.
    volatile BYTE m_changePending = 0;
    // The owner and a running thread: the last to let go frees the monitor
    // after a HandOver.
    volatile LONG m_users = 1;
};

}  // namespace orv::core
