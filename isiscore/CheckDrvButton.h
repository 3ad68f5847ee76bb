// The button watcher: while the host scanner's own settings dialog is open,
// a thread renames that dialog's "Scan" button to "OK" (the feeder's
// settings are only taken over, never scanned from there).
#pragma once

#include <windows.h>

#include <string>

#include "orv/OrvSDKDriver.h"

namespace orv::core {

class CCheckDrvButton {
public:
    static constexpr int kTextChars = 256;
    static constexpr DWORD kPollMs = 100;

    CCheckDrvButton() = default;
    // Ends a watch still running.
    ~CCheckDrvButton();
    CCheckDrvButton(const CCheckDrvButton&) = delete;
    CCheckDrvButton& operator=(const CCheckDrvButton&) = delete;

    // Starts watching for the window "Properties for <displayName>" (texts
    // translated through the adapter). With the host core pair loaded it does
    // nothing. 0, or the thread's creation error as an HRESULT.
    HRESULT Start(IOrvSDKDriverC2* adapter, const char* displayName);
    // Sets the end flag and waits for the thread.
    void End();

    // The text with its first "%1" replaced by value, as plain text; a text
    // without "%1" stays as it is. At most kTextChars - 1 characters.
    static std::string FillPlaceholder(const std::string& text, const std::string& value);

    const std::string& WindowTitle() const { return m_title; }
    const std::string& TargetText() const { return m_target; }
    const std::string& ChangeText() const { return m_change; }
    bool Watching() const { return m_thread != nullptr; }

private:
    static DWORD WINAPI WatchThreadProc(void* self);
    static BOOL CALLBACK EnumChildWndProc(HWND window, LPARAM self);
    // One child of the dialog: renamed and kept when it is the visible scan
    // button (FALSE ends the enumeration).
    BOOL OfferButton(HWND window);
    void Watch();
    void CheckOnce();
    std::string Translate(const char* text) const;

    HANDLE m_thread = nullptr;
    volatile BYTE m_end = 0;
    std::string m_title;
    std::string m_target;
    std::string m_change;
    IOrvSDKDriverC2* m_adapter = nullptr;  // for translation; not counted
    HWND m_button = nullptr;
};

}  // namespace orv::core
