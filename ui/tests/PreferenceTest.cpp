// User preferences through the main dialog of UI.dll, with real files in an
// AppData folder of each test's own: the list in file order, picking,
// saving (names, limits, the overwrite question), deleting, backing up and
// restoring through the system's file dialogs, and the buttons' limits.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "UiDialogFixture.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace {

using namespace uitest;
using namespace orv::isis;
using orv::ORVUISHOWPARAM;
using orvtest::DialogDriver;

constexpr const char* kSaveCaption = "Save User Preference";
constexpr int kFileNameEdit = 0x480;   // edt1 of the system's file dialogs
constexpr int kFileNameCombo = 0x47c;  // cmb13

class Preferences : public UiDialogTest {
protected:
    void SetUp() override {
        UiDialogTest::SetUp();
        CreateDirectoryA((appData.path() + "\\Norvi Electronics").c_str(), nullptr);
        CreateDirectoryA((appData.path() + "\\Norvi Electronics\\Scanner drivers").c_str(), nullptr);
        CreateDirectoryA(Folder().c_str(), nullptr);
    }
    std::string Folder() const { return appData.StorePath().substr(0, appData.StorePath().rfind('\\')); }
    // A store of these sections, each with one key.
    void Store(const std::vector<std::string>& sections) {
        std::string text;
        for (const std::string& s : sections) text += "[" + s + "]\r\n1294=T" + s + "\r\n";
        WriteFileBytes(appData.StorePath(), text);
    }
    std::string Selected(HWND dialog) {
        HWND list = GetDlgItem(dialog, 5000);
        const int at = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
        if (at < 0) return "(none)";
        char text[256] = {};
        SendMessageA(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void Type(HWND edit, const std::string& text) {
        for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 0);
    }
    // Answers the system's file dialog titled `title` with `path`.
    static bool ChooseFile(DialogDriver& d, const char* title, const std::string& path) {
        HWND chooser = d.WaitWindow(title, "#32770");
        if (!chooser) return false;
        HWND name = GetDlgItem(chooser, kFileNameEdit);
        if (!name) name = GetDlgItem(chooser, kFileNameCombo);
        if (!name) name = DialogDriver::ChildOfClass(chooser, "Edit");
        if (!name) return false;
        SendMessageA(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(chooser, WM_COMMAND, IDOK, 0);
        return d.WaitGone(chooser);
    }
    ORVUISHOWPARAM Main() { return Block(&recorded, 1, 1, 0); }
    // The section names of an ini file, in order.
    static Lines Sections(const std::string& path) {
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
        char names[4096] = {};
        GetPrivateProfileSectionNamesA(names, sizeof names, path.c_str());
        Lines out;
        for (const char* at = names; *at; at += strlen(at) + 1) out.push_back(at);
        return out;
    }
    // The keys of one section, in order, as "key=value".
    static Lines Keys(const std::string& path, const char* section) {
        char keys[4096] = {};
        GetPrivateProfileSectionA(section, keys, sizeof keys, path.c_str());
        Lines out;
        for (const char* at = keys; *at; at += strlen(at) + 1) out.push_back(at);
        return out;
    }

    AppDataFolder appData;
};

// The list: "" first, then the store's sections in file order; a pick asks
// the core for that section (839), also for the empty entry, and stays selected.
TEST_F(Preferences, ListInFileOrderAndPicks) {
    Store({"B", "a", "C"});
    Lines items;
    std::string afterPick;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        items = ListItems(dialog, 5000);
        driver.ClearRecord();
        Choose(dialog, 5000, 2);
        afterPick = Selected(dialog);
        Choose(dialog, 5000, 0);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ((Lines{"", "B", "a", "C"}), items);
    EXPECT_EQ("a", afterPick);
    const Lines writes = driver.Writes();
    EXPECT_TRUE(LinesInOrder(writes, {"RESTORE_FILE a", "RESTORE_FILE "}));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]user preference:a", "[UI]user preference:"}));
}

// A pick the core refuses (a section it cannot take whole: -4433 composed
// with the driver's identifier) is said to the user, and the list goes
// back to the empty entry, as the settings are still the ones before; a
// pick it takes stays selected without a word.
TEST_F(Preferences, ARefusedPickIsSaidAndTheListNamesNoPreference) {
    Store({"good", "bad"});
    driver.OnMessage(PIX_TAG_RESTORE_FILE, [](LONG p1, LONG) -> int {
        const char* section = reinterpret_cast<const char*>(static_cast<INT_PTR>(p1));
        constexpr uint32_t kComposedRefusal = uint32_t(uint16_t(kBadArgument)) << 16 | 0x0007;
        return section && std::strcmp(section, "bad") == 0 ? static_cast<int>(kComposedRefusal) : 0;
    });
    std::string box, afterRefusal, afterGood;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        HWND list = GetDlgItem(dialog, 5000);
        SendMessageA(list, CB_SETCURSEL, 2, 0);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(5000, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        box = AnswerBox(d, "Error", IDOK, dialog);
        const DWORD end = GetTickCount() + d.waitMs();
        while (Selected(dialog) != "" && static_cast<LONG>(end - GetTickCount()) > 0) Sleep(50);
        afterRefusal = Selected(dialog);
        Choose(dialog, 5000, 1);
        afterGood = Selected(dialog);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ("The 'bad' setting cannot be restored. The current settings are kept.", box);
    EXPECT_EQ("", afterRefusal);
    EXPECT_EQ("good", afterGood);
    const Lines record = driver.Record();
    EXPECT_EQ(2, std::count_if(record.begin(), record.end(),
                               [](const std::string& w) { return w.rfind("DRV 0x347 ", 0) == 0; }));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]user preference:bad", "[UI]user preference:good"}));
}

// Save "A": the core writes its section into the store; the list holds it,
// selected. The save dialog's screenshot.
TEST_F(Preferences, SaveWritesTheSection) {
    driver.SetAscii(TAG_PAGESIZE, "Letter");
    std::string selected;
    Lines items;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5001);
        if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
            Type(GetDlgItem(save, 5000), "A");
            d.Screenshot(save, "ui_preference_save");
            d.Click(save, IDOK);
            d.WaitGone(save);
        }
        items = ListItems(dialog, 5000);
        selected = Selected(dialog);
        d.Click(dialog, IDOK);
    });
    EXPECT_EQ((Lines{"", "A"}), items);
    EXPECT_EQ("A", selected);
    char value[64] = {};
    GetPrivateProfileStringA("A", "1294", "", value, sizeof value, appData.StorePath().c_str());
    EXPECT_STREQ("TLetter", value);
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Regist button", "[UI][UP]OK button(A)", "[UI][UP]OK button end",
                                         "[UI]Regist button end"}));
}

// Arabic: the save dialog is laid out right to left too, captured and checked.
TEST_F(Preferences, SaveDialogRightToLeft) {
    driver.SetInformationLong(orv::ORV_INFO_LANGUAGE_ID, 0x401);
    LONG exStyle = 0;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5001);
        if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
            exStyle = GetWindowLongA(save, GWL_EXSTYLE);
            Type(GetDlgItem(save, 5000), "A");
            d.Screenshot(save, "ui_preference_save_right_to_left");
            d.Click(save, IDCANCEL);
            d.WaitGone(save);
        }
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_NE(0, exStyle & WS_EX_LAYOUTRTL);
}

// Without a usable "AppData" there is no store: Save says "Can't write to
// file." and the save dialog stays open; a pick says "Can't open file." and
// asks the core for nothing. Nothing is saved or restored.
TEST_F(Preferences, WithoutAStoreTheUserIsTold) {
    SetEnvironmentVariableA("AppData", nullptr);  // the fixture puts its own back
    std::string saveText, pickText;
    bool open = false;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5001);
        if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
            SetDlgItemTextA(save, 5000, "A");
            d.Click(save, IDOK);
            saveText = AnswerBox(d, "Error", IDOK, save);
            open = IsWindowVisible(save) != FALSE;
            d.Click(save, IDCANCEL);
            d.WaitGone(save);
        }
        driver.ClearRecord();
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(5000, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, 5000)));
        pickText = AnswerBox(d, "Error", IDOK, dialog);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ("Can't write to file.", saveText);
    EXPECT_TRUE(open);
    EXPECT_EQ("Can't open file.", pickText);
    for (const std::string& w : driver.Writes()) {
        EXPECT_NE(0u, w.rfind("SAVE_FILE", 0)) << w;
        EXPECT_NE(0u, w.rfind("RESTORE_FILE", 0)) << w;
    }
}

// A save the core could not write (a side's -4509, composed with the
// driver's identifier) is said as a store that cannot be written is: "Can't
// write to file.", and the save dialog stays open; the list names no new
// preference. A new name and an overwritten one alike. The box is captured.
TEST_F(Preferences, ASaveTheCoreCouldNotWriteIsSaid) {
    Store({"A"});
    constexpr int kNotWritten = static_cast<int>(uint32_t(uint16_t(kDiskFull)) << 16 | 0x0007);
    driver.OnMessage(PIX_TAG_SAVE_FILE, [](LONG, LONG) -> int { return kNotWritten; });
    for (const char* name : {"B", "A"}) {
        SCOPED_TRACE(name);
        std::string box;
        bool open = false;
        Lines items;
        Run(Main(), [&](DialogDriver& d, HWND dialog) {
            d.Click(dialog, 5001);
            if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
                SetDlgItemTextA(save, 5000, name);
                d.Click(save, IDOK);
                if (std::string(name) == "A") AnswerBox(d, kSaveCaption, IDYES, save);  // overwrite it
                if (std::string(name) == "B") {
                    if (HWND error = d.WaitWindow("Error", "#32770")) d.Screenshot(error, "ui_preference_save_failed");
                }
                box = AnswerBox(d, "Error", IDOK, save);
                open = IsWindowVisible(save) != FALSE;
                d.Click(save, IDCANCEL);
                d.WaitGone(save);
            }
            items = ListItems(dialog, 5000);
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ("Can't write to file.", box);
        EXPECT_TRUE(open) << "the save dialog closed as if the preference were saved";
        EXPECT_EQ((Lines{"", "A"}), items);
        EXPECT_TRUE(LinesInOrder(UiLines(), {std::string("[UI][UP]OK button(") + name + ")",
                                             std::string("[UI]user preference ") + name + " not saved (" +
                                                 std::to_string(kNotWritten) + ")"}));
    }
}

// Invalid names get "Invalid name." and the dialog stays open; nothing is saved.
TEST_F(Preferences, InvalidNames) {
    std::vector<std::string> texts;
    bool open = true;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5001);
        if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
            for (const char* name : {"", "a=b", "[x", "x]", "a\\b"}) {
                SetDlgItemTextA(save, 5000, name);
                d.Click(save, IDOK);
                texts.push_back(AnswerBox(d, kSaveCaption, IDOK, save));
                open = open && IsWindowVisible(save);
            }
            d.Click(save, IDCANCEL);
            d.WaitGone(save);
        }
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Lines(5, "Invalid name."), texts);
    EXPECT_TRUE(open);
    const Lines writes = driver.Writes();
    EXPECT_EQ(0, std::count_if(writes.begin(), writes.end(),
                               [](const std::string& w) { return w.rfind("SAVE_FILE", 0) == 0; }));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI][UP]invalid name", "[UI][UP]Cancel button"}));
}

// The edit takes at most MaxUserPreferenceStrings characters typed (32 by
// default); a longer text put in is cut when the edit loses the focus.
TEST_F(Preferences, NameLength) {
    for (const char* limit : {"", "5"}) {
        UiIni ini(*limit ? IniKeys{{"MaxUserPreferenceStrings", limit}} : IniKeys{});
        const size_t chars = *limit ? 5 : 32;
        std::string typed, cut;
        Run(Main(), [&](DialogDriver& d, HWND dialog) {
            d.Click(dialog, 5001);
            if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
                HWND edit = GetDlgItem(save, 5000);
                Type(edit, std::string(chars + 1, 'n'));
                typed = DialogDriver::Text(edit);
                SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::string(40, 'w').c_str()));
                // The focus put on the edit (another test's window on the display
                // may have taken the activation since the dialog started), then it leaves.
                SendMessageA(save, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
                SendMessageA(save, WM_NEXTDLGCTL, 0, 0);
                cut = DialogDriver::Text(edit);
                d.Click(save, IDCANCEL);
                d.WaitGone(save);
            }
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(std::string(chars, 'n'), typed) << limit;
        EXPECT_EQ(std::string(chars, 'w'), cut) << limit;
    }
}

// A name equal but for case: the overwrite question; No keeps the dialog
// open, Yes saves again under the typed name. The entry shown is the saved
// one, not the first it begins ("abc") nor the file's last ("zz").
TEST_F(Preferences, OverwriteQuestionAndSelection) {
    Store({"abc", "ab", "zz"});
    std::string question, selected;
    bool openAfterNo = false;
    Lines saves;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        driver.ClearRecord();
        d.Click(dialog, 5001);
        if (HWND save = d.WaitWindow(kSaveCaption, "#32770")) {
            SetDlgItemTextA(save, 5000, "AB");
            d.Click(save, IDOK);
            question = AnswerBox(d, kSaveCaption, IDNO, save);
            Sleep(200);
            openAfterNo = IsWindowVisible(save) != FALSE;
            for (const std::string& w : driver.Writes()) saves.push_back(w);
            d.Click(save, IDOK);
            AnswerBox(d, kSaveCaption, IDYES, save);
            d.WaitGone(save);
        }
        selected = Selected(dialog);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ("The 'AB' setting already exists.\n\nDo you want to overwrite it?", question);
    EXPECT_TRUE(openAfterNo);
    EXPECT_EQ(Lines{}, saves) << "No writes nothing";
    const Lines writes = driver.Writes();
    EXPECT_EQ(1, std::count(writes.begin(), writes.end(), "SAVE_FILE AB"));
    EXPECT_EQ("ab", selected);
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI][UP]cancel overwriting.", "[UI][UP]OK button end"}));
}

// Delete takes exactly the selected entry ("ab", listed after "abc"), from
// the list and from the store; No deletes nothing.
TEST_F(Preferences, DeleteExactlyTheSelectedEntry) {
    Store({"abc", "ab"});
    const std::string before = FileBytes(appData.StorePath());
    for (int answer : {IDNO, IDYES}) {
        std::string question;
        Lines items;
        Run(Main(), [&](DialogDriver& d, HWND dialog) {
            DialogDriver::Choose(dialog, 5000, "ab");
            d.Click(dialog, 5002);
            question = AnswerBox(d, "Confirm User Preference Delete", answer);
            items = ListItems(dialog, 5000);
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ("Are you sure you want to delete 'ab'?", question);
        if (answer == IDNO) {
            EXPECT_EQ((Lines{"", "abc", "ab"}), items);
            EXPECT_EQ(before, FileBytes(appData.StorePath()));
        } else {
            EXPECT_EQ((Lines{"", "abc"}), items);
            EXPECT_EQ((Lines{"abc"}), Sections(appData.StorePath()));
        }
    }
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Delete button(ab)", "[UI]Delete button end(cancel)",
                                         "[UI]Delete button(ab)", "[UI]Delete button end"}));
}

// Back Up: the store copied to the chosen path (".dat" added when it has no
// extension) with the [\\INFO] keys in order; the version after "driver
// version " in any case.
TEST_F(Preferences, BackupCarriesTheDriversInformation) {
    Store({"A", "B"});
    driver.SetDriverString(kStringVersion, "PLT-470 driver VERSION 2.1.0");
    driver.SetDriverString(kStringCopyright, "Copyright Norvi Electronics");
    const std::string chosen = appData.path() + "\\backup";
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5004);
        EXPECT_TRUE(ChooseFile(d, "Save As", chosen));
        d.Click(dialog, IDCANCEL);
    });
    const std::string copy = chosen + ".dat";
    EXPECT_EQ((Lines{"A", "B", "\\\\INFO"}), Sections(copy));
    EXPECT_EQ((Lines{"strDriverName=Norvi KS-3482V w/flatbed", "strDriverVersion=2.1.0",
                     "strDriverCopyright=Copyright Norvi Electronics"}),
              Keys(copy, "\\\\INFO"));
    EXPECT_EQ((Lines{"A", "B"}), Sections(appData.StorePath())) << "the store keeps no INFO";
    const Lines record = driver.Record();
    EXPECT_TRUE(LinesInOrder(record, {"GET_STRING -128", "GET_STRING -130"}));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Backup button", "[UI]Backup button end"}));
    DeleteFileA(copy.c_str());
}

// Restore: a backup of another driver (here one differing only in case) is
// refused and the store stays byte for byte; the running driver's backup
// replaces the store, drops INFO and refills the list.
TEST_F(Preferences, RestoreChecksTheDriversName) {
    Store({"old"});
    const std::string store = FileBytes(appData.StorePath());
    const std::string other = appData.path() + "\\other.dat";
    const std::string mine = appData.path() + "\\mine.dat";
    WriteFileBytes(other, "[\\\\INFO]\r\nstrDriverName=NORVI KS-3482V w/flatbed\r\n[X]\r\n1294=TA4\r\n");
    WriteFileBytes(mine, "[X]\r\n1294=TA4\r\n[\\\\INFO]\r\nstrDriverName=Norvi KS-3482V w/flatbed\r\n[Y]\r\n1294=TA5\r\n");
    std::string refusal, question, storeAfterRefusal;
    Lines itemsAfter;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5003);
        EXPECT_TRUE(ChooseFile(d, "Open", other));
        question = AnswerBox(d, "Restore", IDYES);
        refusal = AnswerBox(d, "Error", IDOK);
        storeAfterRefusal = FileBytes(appData.StorePath());
        d.Click(dialog, 5003);
        EXPECT_TRUE(ChooseFile(d, "Open", mine));
        AnswerBox(d, "Restore", IDYES);
        const DWORD end = GetTickCount() + d.waitMs();
        while (ListItems(dialog, 5000).size() != 3 && static_cast<LONG>(end - GetTickCount()) > 0) Sleep(50);
        itemsAfter = ListItems(dialog, 5000);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ("All current settings will be lost if you restore. Continue?", question);
    EXPECT_EQ("This is not settings file of Norvi KS-3482V w/flatbed.", refusal);
    EXPECT_EQ(store, storeAfterRefusal) << "refused: the store byte for byte";
    EXPECT_EQ((Lines{"", "X", "Y"}), itemsAfter);
    EXPECT_EQ((Lines{"X", "Y"}), Sections(appData.StorePath()));
    EXPECT_NE(store, FileBytes(appData.StorePath()));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Restore button", "[UI]Restore button", "[UI]Restore button end"}));
    DeleteFileA(other.c_str());
    DeleteFileA(mine.c_str());
}

// A refused restore (No to the question, or a backup without a name) leaves
// the store byte for byte.
TEST_F(Preferences, RefusedRestoreLeavesTheStore) {
    Store({"old"});
    const std::string store = FileBytes(appData.StorePath());
    const std::string nameless = appData.path() + "\\nameless.dat";
    WriteFileBytes(nameless, "[X]\r\n1294=TA4\r\n");
    std::string noName;
    Run(Main(), [&](DialogDriver& d, HWND dialog) {
        d.Click(dialog, 5003);
        EXPECT_TRUE(ChooseFile(d, "Open", nameless));
        AnswerBox(d, "Restore", IDNO);
        d.Click(dialog, 5003);
        EXPECT_TRUE(ChooseFile(d, "Open", nameless));
        AnswerBox(d, "Restore", IDYES);
        noName = AnswerBox(d, "Error", IDOK);
        d.Click(dialog, IDCANCEL);
    });
    EXPECT_EQ("Can't open file.", noName);
    EXPECT_EQ(store, FileBytes(appData.StorePath()));
    EXPECT_TRUE(LinesInOrder(UiLines(), {"[UI]Restore button", "[UI]Restore button end(cancel)"}));
    DeleteFileA(nameless.c_str());
}

// MaxUserPreferences 3: Save is usable with 3 entries (the empty one
// included) and not with 4; Back Up needs a second entry, Delete a selected
// non-empty one. With ui_flags 0x1000 the list is empty and disabled and the
// four buttons are off.
TEST_F(Preferences, ButtonLimits) {
    UiIni ini(IniKeys{{"MaxUserPreferences", "3"}});
    const struct {
        std::vector<std::string> sections;
        UINT32 flags;
        bool save, backup, deleteAfterPick, restore, list;
        size_t entries;
    } cases[] = {
        {{"a", "b"}, 0, true, true, true, true, true, 3},
        {{"a", "b", "c"}, 0, false, true, true, true, true, 4},
        {{}, 0, true, false, false, true, true, 1},
        {{"a", "b"}, 0x1000, false, false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        Store(c.sections);
        ORVUISHOWPARAM block = Main();
        block.ui_flags = c.flags;
        bool save = false, backup = false, del = true, restore = false, list = false;
        size_t entries = 99;
        Run(block, [&](DialogDriver& d, HWND dialog) {
            save = Enabled(dialog, 5001);
            backup = Enabled(dialog, 5004);
            restore = Enabled(dialog, 5003);
            list = Enabled(dialog, 5000);
            entries = ListItems(dialog, 5000).size();
            if (entries > 1) Choose(dialog, 5000, 1);
            del = Enabled(dialog, 5002);
            d.Click(dialog, IDCANCEL);
        });
        EXPECT_EQ(c.save, save) << c.sections.size() << " " << c.flags;
        EXPECT_EQ(c.backup, backup) << c.sections.size() << " " << c.flags;
        EXPECT_EQ(c.deleteAfterPick, del) << c.sections.size() << " " << c.flags;
        EXPECT_EQ(c.restore, restore) << c.flags;
        EXPECT_EQ(c.list, list) << c.flags;
        EXPECT_EQ(c.entries, entries) << c.flags;
    }
}

}  // namespace
