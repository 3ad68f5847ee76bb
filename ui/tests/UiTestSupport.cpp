/*
 * Supplies the UI tests with the loaded library, UI objects, a scripted flatbed, request blocks
 * and helpers that read or work dialog controls. UiLibrary loads UI.dll once and routes its log to
 * a recording library, which must happen before the first object exists; CreateUi goes through it
 * and so keeps that order. Requests made by Block carry a Recorded as user data, where the OK and
 * Cancel callbacks leave their counts and a copy of the block. The log helpers look up their entry
 * points in the recording library on each call.
 */
#include "UiTestSupport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "LogLibraryRoute.h"
#include "RegistryGuard.h"

namespace uitest {

namespace {

// The log code linked into the program itself reaches the recording library too.
[[maybe_unused]] const bool kProgramRouted = RouteInfoLog(GetModuleHandleA(nullptr));

// Loading an already loaded library returns the same module, so each call reaches the same
// recorded lines. The result is null when the entry is not exported, which the callers check
// before use.
template <typename Fn>
Fn LogEntry(const char* name) {
    HMODULE module = LoadLibraryA(RecordingLogPath());
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int ORV_STDCALL RecordOk(void* userData, orv::ORVUISHOWPARAM* block) {
    auto* r = static_cast<Recorded*>(userData);
    ++r->okCalls;
    r->lastBlock = block;
    // The copy lets a test read the fields after ShowUI returns, when lastBlock may point to a
    // block that is gone, such as the by-value one in UiDialogTest::Run.
    if (block) r->lastCopy = *block;
    r->lastUserData = userData;
    return r->answer;
}

int ORV_STDCALL RecordCancel(void* userData, orv::ORVUISHOWPARAM* block) {
    auto* r = static_cast<Recorded*>(userData);
    ++r->cancelCalls;
    r->lastBlock = block;
    if (block) r->lastCopy = *block;
    r->lastUserData = userData;
    // Both callbacks return the one answer the test has set; only the counters tell OK from
    // Cancel.
    return r->answer;
}

BOOL CALLBACK CollectIds(HWND child, LPARAM param) {
    reinterpret_cast<std::vector<int>*>(param)->push_back(GetDlgCtrlID(child));
    return TRUE;
}

}  // namespace

HMODULE UiLibrary() {
    // The static runs the lambda once, so a failed load is remembered as null too and not tried
    // again.
    static HMODULE module = [] {
        HMODULE loaded = LoadLibraryA((orvtest::ProgramFolder() + "UI.dll").c_str());
        // Before its first UI object binds the log (CreateUICtrl).
        if (loaded && !RouteInfoLog(loaded)) ADD_FAILURE() << "UI.dll's log could not be routed to the recording library";
        return loaded;
    }();
    return module;
}

orv::IOrvUICtrl* CreateUi() {
    auto create =
        reinterpret_cast<orv::CreateUICtrlFn>(reinterpret_cast<void*>(GetProcAddress(UiLibrary(), "CreateUICtrl")));
    if (!create) return nullptr;
    orv::IOrvUICtrl* ui = nullptr;
    // The caller owns the one reference that comes with the object and must release it.
    return create(&ui) == S_OK ? ui : nullptr;
}

orv::IOrvUICtrlInformation* InformationOf(orv::IOrvUICtrl* ui) {
    // Stays null if the interface is refused; otherwise it holds a reference of its own, to be
    // released besides the object's.
    orv::IOrvUICtrlInformation* information = nullptr;
    ui->QueryInterface(orv::IID_IOrvUICtrlInformation, reinterpret_cast<void**>(&information));
    return information;
}

std::string LogLines() {
    auto lines = LogEntry<const char*(WINAPI*)()>("InfoLogDoubleLines");
    return lines ? lines() : std::string();
}

void ClearLog() {
    if (auto clear = LogEntry<void(WINAPI*)()>("InfoLogDoubleClear")) clear();
}

void LogHandles(LONG* created, LONG* released) {
    *created = *released = -1;
    // Without the entry both counts stay -1, which a test can tell from a real count of 0.
    if (auto handles = LogEntry<void(WINAPI*)(LONG*, LONG*)>("InfoLogDoubleHandles")) handles(created, released);
}

std::vector<std::string> UiLines() {
    std::vector<std::string> lines;
    std::istringstream in(LogLines());
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("[UI]");
        // Drops whatever precedes the tag, so "abc [UI] x" becomes "[UI] x" and tests need not
        // know the prefix.
        if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
}

std::string UiIni::Path() { return orvtest::ProgramFolder() + "PFS.ini"; }

UiIni::UiIni(const IniKeys& keys) {
    // Removes an earlier file first, so that only the given keys exist; with no keys no file is
    // made.
    DeleteFileA(Path().c_str());
    for (const auto& [key, value] : keys)
        WritePrivateProfileStringA("PFS", key.c_str(), value.c_str(), Path().c_str());
}

UiIni::~UiIni() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, Path().c_str());  // flush the cache
    DeleteFileA(Path().c_str());
}

// Current values and defaults differ on purpose in page size (A4 against Letter) and resolution
// (300 against 200), so a test can see whether the defaults were applied.
void ScriptFlatbed(orvtest::ScriptedDriver& d) {
    using namespace orv::isis;
    d.SetInformationString(orv::ORV_INFO_FULL_NAME, kScannerName);
    d.SetInformationString(orv::ORV_INFO_NAME_WITH_FLATBED, kScannerName);
    d.SetInformationString(orv::ORV_INFO_HELP_FILE_NAME, "PLT470.hlp");
    d.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, 1033);
    d.SetInformationLong(orv::ORV_INFO_FEEDER_CONNECTED, 1);
    d.SetChoices(kDocumentPlace, {0, 1, 2});
    d.SetLong(kDocumentPlace, 1);
    d.SetAsciiChoices(TAG_PAGESIZE, {"A4", "Letter", "A5"});
    d.SetAscii(TAG_PAGESIZE, "A4");
    d.SetChoices(TAG_DETECTPAGESIZE, {0, 1});
    d.SetLong(TAG_DETECTPAGESIZE, 0);
    d.SetRationalChoices(TAG_XRESOLUTION, {{150, 1}, {200, 1}, {300, 1}, {600, 1}});
    // The driver keeps long and rational choices in separate lists, so the same four resolutions
    // are scripted twice and must stay in step.
    d.SetChoices(TAG_XRESOLUTION, {150, 200, 300, 600});
    d.SetRational(TAG_XRESOLUTION, {300, 1});
    d.SetRational(TAG_YRESOLUTION, {300, 1});
    d.SetChoices(TAG_SAMPLESPERPIXEL, {1, 3});
    d.SetLong(TAG_SAMPLESPERPIXEL, 1);
    d.SetChoices(TAG_BITSPERSAMPLE, {1, 8});
    d.SetLong(TAG_BITSPERSAMPLE, 1);
    d.SetRange(TAG_BRIGHTNESS, 1, 255);
    d.SetLong(TAG_BRIGHTNESS, 128);
    d.SetRange(TAG_CONTRAST, 1, 255);
    d.SetLong(TAG_CONTRAST, 128);
    d.SetChoices(kDeskew, {0, 1});
    // A4 at 300 dpi: 210 mm / 25.4 * 300 is about 2480, and 297 mm gives about 3508. Change these
    // together with the size and resolution above.
    d.SetLong(TAG_IMAGEWIDTH, 2480);
    d.SetLong(TAG_IMAGELENGTH, 3508);
    // The driver's own: no list locked, no mode left out.
    d.SetLong(kUser91, 0);
    d.SetLong(kModeLimit, 0);
    // What the defaults are: the main scanner's A4 at 200 dpi.
    d.SetDefaultLong(kDocumentPlace, 1);
    d.SetDefaultAscii(TAG_PAGESIZE, "Letter");
    d.SetDefaultRational(TAG_XRESOLUTION, {200, 1});
    d.SetDefaultRational(TAG_YRESOLUTION, {200, 1});
    d.SetDefaultLong(kUser91, 0);
    d.SetDefaultLong(kModeLimit, 0);
}

orv::ORVUISHOWPARAM Block(Recorded* recorded, UINT32 modal, UINT32 setupOnly, UINT32 kind) {
    // Fields not set below are zero, so a test sets only what it needs. The Recorded must outlive
    // the dialog, because the callbacks write through its pointer.
    orv::ORVUISHOWPARAM block{};
    block.size = sizeof block;
    block.modal = modal;
    block.setup_only = setupOnly;
    block.on_ok = RecordOk;
    block.on_cancel = RecordCancel;
    block.user_data = recorded;
    block.dialog_kind = kind;
    return block;
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG msg;
        // Empties the queue on each round, so that modeless dialogs of this thread can paint and
        // react; the sleep below keeps the loop from spinning.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    }
}

std::vector<int> ItemIds(HWND dialog) {
    std::vector<int> ids;
    // Also visits nested children, which GetDlgItem in the helpers below does not find.
    EnumChildWindows(dialog, CollectIds, reinterpret_cast<LPARAM>(&ids));
    return ids;
}

bool HasItem(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
bool Visible(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    // Reads the control's own style bit: IsWindowVisible would also be false while the parent is
    // hidden. A missing item counts as not visible.
    return item && (GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Choose(HWND dialog, int id, int index) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand; without it
    // the dialog would not react as it does to a user's choice.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::vector<std::string> ListItems(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Holds an entry of up to 255 characters and its terminator.
        char text[256] = {};
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

::testing::AssertionResult InOrder(const Lines& all, const Lines& expected) {
    // Index of the next line to find; it moves only on a match, so at the end it names the first
    // one missing. An empty expectation succeeds.
    size_t at = 0;
    for (const std::string& line : all)
        if (at < expected.size() && line == expected[at]) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::string text;
    for (const std::string& line : all) text += "  " + line + "\n";
    return ::testing::AssertionFailure() << "missing \"" << expected[at] << "\" (in order) in:\n" << text;
}

Lines After(const Lines& all, const std::string& mark) {
    // Takes the first occurrence and leaves the mark itself out: x, m, y, m with mark m gives y,
    // m. The result is empty both when the mark is absent and when it is the last line.
    auto it = std::find(all.begin(), all.end(), mark);
    return it == all.end() ? Lines{} : Lines(it + 1, all.end());
}

}  // namespace uitest
