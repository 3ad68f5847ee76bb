// What the More, auto-size option and user preference tests share: a UI
// object of UI.dll over the scripted flatbed, a modal run driven from a
// script thread, an AppData folder of the test's own, and answers to the
// message boxes the dialogs ask with.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "UiTestSupport.h"

namespace uitest {

using Lines = std::vector<std::string>;

// `expected` appears in `all` in this order (other lines may come between).
::testing::AssertionResult LinesInOrder(const Lines& all, const Lines& expected);

// A window handle as the scripted driver's record prints a LONG argument.
std::string WindowNumber(HWND window);

class UiDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    using Script = std::function<void(orvtest::DialogDriver&, HWND)>;
    // ShowUI with `block` on this thread; `script` on the dialog titled
    // `title` (the scanner's name by default). ShowUI's answer.
    int Run(orv::ORVUISHOWPARAM block, const Script& script, const char* title = kScannerName);

    orvtest::ScriptedDriver driver;
    orv::IOrvUICtrl* ui = nullptr;
    Recorded recorded;
};

// "AppData" pointing at a fresh folder of the test's own while it lives.
class AppDataFolder {
public:
    AppDataFolder();
    ~AppDataFolder();
    AppDataFolder(const AppDataFolder&) = delete;
    AppDataFolder& operator=(const AppDataFolder&) = delete;
    const std::string& path() const { return m_path; }
    // Where the store of the scripted scanner lives.
    std::string StorePath() const;

private:
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};

// Waits for a message box captioned `caption` (not the window `except`,
// which may share the caption), presses `button` and answers the box's text;
// "" (and a failure) when none came.
std::string AnswerBox(orvtest::DialogDriver& d, const char* caption, int button, HWND except = nullptr);

// A whole file's bytes ("" when missing).
std::string FileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace uitest
