// What UI.dll's tests share: the library loaded from beside the program, its
// UI objects, the recording log library, the PFS.ini beside UI.dll, a driver
// scripted as a flatbed with a main scanner, and show blocks whose call-backs
// record what they were given.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ScriptedDriver.h"
#include "orv/IsisCore.h"

namespace uitest {

// Tags the dialogs use beyond the named ISIS ones.
constexpr WORD kDocumentPlace = 2177;
constexpr WORD kCoverOpen = 1958;
constexpr WORD kUser1 = 1793;
constexpr WORD kUser32 = 1831;
constexpr WORD kUser41 = 1840;
constexpr WORD kUser91 = 1890;
constexpr WORD kModeLimit = 5371;
constexpr WORD kTwainScanMode = 5363;
constexpr WORD kDeskew = 4176;
constexpr const char* kScannerName = "Norvi KS-3482V w/flatbed";

// UI.dll beside the program, loaded once for the program.
HMODULE UiLibrary();
orv::IOrvUICtrl* CreateUi();
orv::IOrvUICtrlInformation* InformationOf(orv::IOrvUICtrl* ui);  // with a reference

// The recording orvinfolog.dll beside the program, which UI.dll and the
// program's own log code load in place of the installed one (LogLibraryRoute.h).
std::string LogLines();
void ClearLog();
void LogHandles(LONG* created, LONG* released);
// The lines that contain "[UI]", in order, without their level.
std::vector<std::string> UiLines();

using IniKeys = std::vector<std::pair<std::string, std::string>>;

// PFS.ini beside UI.dll: [PFS] keys for the object's life, the file gone after.
class UiIni {
public:
    explicit UiIni(const IniKeys& keys);
    ~UiIni();
    UiIni(const UiIni&) = delete;
    UiIni& operator=(const UiIni&) = delete;
    static std::string Path();
};

// A flatbed with a main scanner (three document places), the flatbed chosen,
// A4 at 300 dpi in black and white, host scanner connected.
void ScriptFlatbed(orvtest::ScriptedDriver& driver);

// A show block whose call-backs record their calls.
struct Recorded {
    int okCalls = 0;
    int cancelCalls = 0;
    const orv::ORVUISHOWPARAM* lastBlock = nullptr;
    orv::ORVUISHOWPARAM lastCopy{};
    void* lastUserData = nullptr;
    int answer = 0;
};
orv::ORVUISHOWPARAM Block(Recorded* recorded, UINT32 modal, UINT32 setupOnly = 1, UINT32 kind = 0);

using Lines = std::vector<std::string>;
// `expected` appears in `all` in this order (other lines may come between).
::testing::AssertionResult InOrder(const Lines& all, const Lines& expected);
// The lines after the first `mark` (none when it is missing).
Lines After(const Lines& all, const std::string& mark);

// Lets a window of this thread draw (modeless dialogs) for `ms`.
void Pump(DWORD ms);

// Items of a dialog by id: the ids a template holds.
std::vector<int> ItemIds(HWND dialog);
bool HasItem(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool Visible(HWND dialog, int id);
// A user's choice: the list's selection and its notification to the dialog.
void Choose(HWND dialog, int id, int index);
// The items of a list.
std::vector<std::string> ListItems(HWND dialog, int id);

}  // namespace uitest
