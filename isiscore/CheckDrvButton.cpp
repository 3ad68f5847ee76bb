/*
 * A worker thread polls for a top-level window with a given title, searches its children for a
 * visible one with the target text, and puts the replacement text on it. Start fills the three
 * texts before it creates the thread, which only reads them; m_button then belongs to the watch
 * thread until End has waited for it. End raises m_end, which the loop tests between polls. The
 * destructor calls End, and Start calls it before a new watch, so one object runs at most one
 * thread.
 */
#include "CheckDrvButton.h"

#include <cstring>

#include "InfoLog.h"
#include "OrvDll.h"
#include "ProcessProbes.h"
#include "orv/EntryGuard.h"

namespace orv::core {

namespace {

constexpr const char* kTitleText = "Properties for %1";
constexpr const char* kTargetButtonText = "Scan";
constexpr const char* kChangeButtonText = "OK";
constexpr const char* kPlaceholder = "%1";

std::string WindowText(HWND window) {
    // Zeroed first, so a window without a readable text gives an empty string. A text beyond 255
    // characters is cut.
    char text[CCheckDrvButton::kTextChars] = {};
    GetWindowTextA(window, text, CCheckDrvButton::kTextChars);
    return text;
}

// Waits for the thread without time-out. The watch thread reads and writes
// button texts of windows that may belong to the caller's thread: the texts
// it asks for meanwhile are answered, or both threads would wait for ever.
DWORD WaitServingSentMessages(HANDLE thread) {
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
        // WAIT_OBJECT_0 + 1 reports a sent message; any other result, the thread's end or a failed
        // wait, goes back to the caller.
        if (woken != WAIT_OBJECT_0 + 1) return woken;
        MSG msg;
        // PeekMessageA delivers the waiting sent messages itself, and PM_NOREMOVE leaves posted
        // ones in the queue for the application's own loop.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

CCheckDrvButton::~CCheckDrvButton() { End(); }

std::string CCheckDrvButton::FillPlaceholder(const std::string& text, const std::string& value) {
    // The translation is never a format: a "%" of its own stays what it is.
    std::string filled = text;
    // One search only, so a "%1" inside value is not replaced again. In "Properties for %1" the
    // mark stands at 15, and with "AB" the result is "Properties for AB".
    const size_t at = filled.find(kPlaceholder);
    if (at != std::string::npos) filled.replace(at, std::strlen(kPlaceholder), value);
    if (filled.size() > kTextChars - 1) filled.resize(kTextChars - 1);
    return filled;
}

std::string CCheckDrvButton::Translate(const char* text) const {
    char buffer[kTextChars] = {};
    std::strncpy(buffer, text, kTextChars - 1);
    IOrvCommonInformation* information = nullptr;
    if (m_adapter && SUCCEEDED(m_adapter->QueryInterface(IID_IOrvCommonInformation,
                                                         reinterpret_cast<void**>(&information)))) {
        const char* translated = information->TranslateText(buffer, kTextChars);
        information->Release();
        // The answer may be the buffer itself, which must not be copied onto itself, or null,
        // which leaves the buffer's text.
        if (translated && translated != buffer) std::strncpy(buffer, translated, kTextChars - 1);
    }
    // TranslateText was given the whole buffer, and strncpy writes no terminator when the source
    // fills its count.
    buffer[kTextChars - 1] = '\0';
    return buffer;
}

HRESULT CCheckDrvButton::Start(IOrvSDKDriverC2* adapter, const char* displayName) {
    if (IsHostCorePairLoaded()) return S_OK;
    // A thread still running reads the texts that are replaced below, so it has to be gone first.
    End();
    m_adapter = adapter;
    m_title = FillPlaceholder(Translate(kTitleText), displayName ? displayName : "");
    m_target = Translate(kTargetButtonText);
    m_change = Translate(kChangeButtonText);
    LogTrace("CCheckDrvButton start() [WindowTitle = %s] [TargetBtnText = %s] [ChangeBtnText = %s]", m_title.c_str(),
             m_target.c_str(), m_change.c_str());
    // An earlier End left the flag at 1, with which the new thread would stop before its first
    // check.
    m_end = 0;
    m_button = nullptr;
    m_thread = CreateThread(nullptr, 0, WatchThreadProc, this, 0, nullptr);
    if (m_thread == nullptr) {
        const HRESULT hr = LastErrorAsHresult();
        LogError("CreateThread Err = %08X", static_cast<unsigned>(hr));
        return hr;
    }
    return S_OK;
}

void CCheckDrvButton::End() {
    if (m_thread == nullptr) return;
    m_end = 1;
    if (WaitServingSentMessages(m_thread) != WAIT_OBJECT_0) LogError("CCheckDrvButton End() WAIT_OBJECT_0!=dwRtn");
    CloseHandle(m_thread);
    m_thread = nullptr;
}

// A fault while watching (no memory for a window's text) ends the watching,
// not the application.
DWORD WINAPI CCheckDrvButton::WatchThreadProc(void* self) {
    return GuardEntry(
        [self]() -> DWORD {
            static_cast<CCheckDrvButton*>(self)->Watch();
            return 0;
        },
        [](EntryFault) -> DWORD {
            LogError("WatchThreadProc failed and ends");
            return 1;
        });
}

void CCheckDrvButton::Watch() {
    LogTrace("WatchThreadProc start");
    // The flag is seen only here, so End may wait for one check and one sleep of 100 ms.
    while (!m_end) {
        CheckOnce();
        Sleep(kPollMs);
    }
    LogTrace("WatchThreadProc done");
    LogTrace("WatchThreadProc end");
}

void CCheckDrvButton::CheckOnce() {
    // Until a button is held, each poll looks for the dialog. Afterwards only the held window's
    // text is compared, so a dialog that puts the old text back is renamed again.
    if (m_button == nullptr) {
        HWND dialog = FindWindowA(nullptr, m_title.c_str());
        if (dialog) EnumChildWindows(dialog, EnumChildWndProc, reinterpret_cast<LPARAM>(this));
        return;
    }
    if (lstrcmpiA(WindowText(m_button).c_str(), m_target.c_str()) != 0) return;
    if (SetWindowTextA(m_button, m_change.c_str())) {
        LogTrace("SetWindowText Success");
    } else {
        LogError("SetWindowText Err %08X", static_cast<unsigned>(LastErrorAsHresult()));
    }
}

// Called from the system's enumeration: a fault stops the enumeration here.
BOOL CALLBACK CCheckDrvButton::EnumChildWndProc(HWND window, LPARAM self) {
    return Guarded<BOOL>(FALSE, FALSE,
                         [&]() -> BOOL { return reinterpret_cast<CCheckDrvButton*>(self)->OfferButton(window); });
}

BOOL CCheckDrvButton::OfferButton(HWND window) {
    if (!IsWindowVisible(window)) return TRUE;
    if (lstrcmpiA(WindowText(window).c_str(), m_target.c_str()) != 0) return TRUE;
    if (SetWindowTextA(window, m_change.c_str())) {
        LogTrace("EnumChildWndProc SetWindowText Success");
    } else {
        LogError("EnumChildWndProc SetWindowText Err %08X", static_cast<unsigned>(LastErrorAsHresult()));
    }
    // Kept even when the renaming failed: the text still matches then, and CheckOnce tries again
    // at the next poll.
    m_button = window;
    return FALSE;
}

}  // namespace orv::core
