/*
 * Runs a UI object over a scripted driver for one dialog test, and supplies a private AppData
 * folder, message box answers and file contents to check. SetUp scripts the driver before Init
 * passes it to the object and clears the log last, so a test starts with an empty one. Run then
 * shows the dialog while its script works on it, and the script can call AnswerBox for boxes
 * opened on top.
 */
#include "UiDialogFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace uitest {

using orvtest::DialogDriver;

::testing::AssertionResult LinesInOrder(const Lines& all, const Lines& expected) {
    // One pass in which each line meets at most one expected entry: {"a", "b"} against b, a stops
    // at 1 and reports "b" missing.
    size_t at = 0;
    for (const std::string& line : all)
        if (at < expected.size() && line == expected[at]) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::string text;
    for (const std::string& line : all) text += "  " + line + "\n";
    return ::testing::AssertionFailure() << "missing \"" << expected[at] << "\" (in order) in:\n" << text;
}

std::string WindowNumber(HWND window) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(reinterpret_cast<INT_PTR>(window)));
    return text;
}

void UiDialogTest::SetUp() {
    ScriptFlatbed(driver);
    ui = CreateUi();
    ASSERT_NE(nullptr, ui);
    ASSERT_EQ(0, ui->Init(&driver));
    ClearLog();
}

void UiDialogTest::TearDown() {
    // Null when creation failed: the ASSERT leaves SetUp early, but TearDown still runs.
    if (ui) ui->Release();
}

int UiDialogTest::Run(orv::ORVUISHOWPARAM block, const Script& script, const char* title) {
    DialogDriver d;
    // Marker that stays in the result if ShowUI never gets to assign one.
    int answer = 12345;
    d.Drive([&] { answer = ui->ShowUI(&block); },
            [&](DialogDriver& dd) {
                if (HWND dialog = dd.WaitWindow(title, "#32770")) script(dd, dialog);
            });
    return answer;
}

AppDataFolder::AppDataFolder() {
    char old[MAX_PATH] = {};
    m_hadOld = GetEnvironmentVariableA("AppData", old, MAX_PATH) > 0;
    m_old = old;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    char name[64];
    static LONG serial = 0;
    // Process id and serial keep folders apart between test processes and between objects of one
    // process.
    std::snprintf(name, sizeof name, "uiappdata_%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&serial));
    m_path = std::string(temp) + name;
    CreateDirectoryA(m_path.c_str(), nullptr);
    SetEnvironmentVariableA("AppData", m_path.c_str());
}

AppDataFolder::~AppDataFolder() {
    SetEnvironmentVariableA("AppData", m_hadOld ? m_old.c_str() : nullptr);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, StorePath().c_str());  // flush the profile cache
    // The folders the store made, deepest first.
    const std::string drivers = m_path + "\\Norvi Electronics\\Scanner drivers";
    const std::string folder = StorePath().substr(0, StorePath().rfind('\\'));
    // RemoveDirectory takes only empty folders, so the file goes first and each parent follows its
    // child.
    DeleteFileA(StorePath().c_str());
    RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA(drivers.c_str());
    RemoveDirectoryA((m_path + "\\Norvi Electronics").c_str());
    RemoveDirectoryA(m_path.c_str());
}

std::string AppDataFolder::StorePath() const {
    // "Norvi KS-3482V w/flatbed" as a folder name.
    return m_path + "\\Norvi Electronics\\Scanner drivers\\Norvi KS-3482V WithFlatbed\\userpreference.dat";
}

std::string AnswerBox(DialogDriver& d, const char* caption, int button, HWND except) {
    const DWORD end = GetTickCount() + d.waitMs();
    // The signed difference survives the tick counter's wrap: end 5 with now 0xFFFFFFFB still
    // gives 10 ms.
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        for (HWND box : d.FindWindowsNow(caption, "#32770")) {
            if (box == except) continue;
            std::string text;
            for (int n = 0; HWND label = DialogDriver::ChildOfClass(box, "Static", n); ++n) {
                const std::string t = DialogDriver::Text(label);
                // The last non-empty label wins, which skips an icon's empty one.
                if (!t.empty()) text = t;
            }
            SendMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
            // Waiting here keeps a following call from finding this same box again.
            d.WaitGone(box);
            return text;
        }
        Sleep(orvtest::kDialogPollMs);
    }
    ADD_FAILURE() << "no message box \"" << caption << "\"";
    return std::string();
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace uitest
