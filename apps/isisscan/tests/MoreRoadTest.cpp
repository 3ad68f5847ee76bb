// The More dialog and user preferences of UI.dll through the installed
// stack, as an ISIS application meets them in this process through the
// runtime: 0x123 opens the More dialog, whose page size detection box OK
// keeps and Cancel drops; the main dialog saves a preference into
// userpreference.dat and picking it brings its settings back.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "InstalledDriverRoad.h"
#include "RoadPlaces.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace {

using namespace orv::isis;
using orvtest::DialogDriver;

constexpr int kDetectPageSize = 5027;
constexpr int kResolutionList = 5009;
constexpr int kPreferenceList = 5000;

// A dialog of this process that has item `id` and not `without` (0: any);
// null after the bound.
HWND WaitDialogWith(DialogDriver& d, int id, int without) {
    const DWORD end = GetTickCount() + d.waitMs();
    do {
        for (HWND w : d.FindWindowsNow(nullptr, "#32770"))
            if (GetDlgItem(w, id) && (without == 0 || !GetDlgItem(w, without))) return w;
        Sleep(orvtest::kDialogPollMs);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    ADD_FAILURE() << "no dialog with item " << id;
    return nullptr;
}

std::string Selected(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    const LRESULT at = SendMessageA(list, CB_GETCURSEL, 0, 0);
    char text[256] = {};
    if (at >= 0) SendMessageA(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
    return text;
}

// The store files of every driver folder under `folder`.
void RemoveStores(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.cFileName[0] != '.') DeleteFileA((folder + "\\" + found.cFileName + "\\userpreference.dat").c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

class MoreRoad : public orvtest::InstalledDriverRoad {
protected:
    LONG Long(WORD tag) {
        LONG value = -1;
        EXPECT_EQ(0, Send(PIX_TAG_GET_LONG, tag, orvtest::Ptr(&value)));
        return value;
    }
    // 0x123 with 0 (the More dialog of UI.dll): ticks 5027 to `tick` and ends with `button`.
    int32_t More(bool tick, int button, const char* shot) {
        int32_t answer = 0;
        DialogDriver driver;
        driver.Drive([&] { answer = Send(PIX_DRV_SET_MORE, 0, 0); },
                     [&](DialogDriver& d) {
                         HWND dialog = WaitDialogWith(d, kDetectPageSize, kResolutionList);
                         if (!dialog) return;
                         HWND box = GetDlgItem(dialog, kDetectPageSize);
                         if (DialogDriver::Checked(box) != tick) SendMessageA(box, BM_CLICK, 0, 0);
                         if (shot) d.Screenshot(dialog, shot);
                         d.Click(dialog, button);
                     });
        return answer < -0xFFFF ? (answer >> 16) : answer;
    }
};

// Tick page size detection and OK: 1403 reads 1; untick and Cancel: still 1.
TEST_F(MoreRoad, MoreDialogKeepsOrDropsTheDetection) {
    LoadDriver();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(0, Send(PIX_TAG_SET_LONG, TAG_DETECTPAGESIZE, 0));
    EXPECT_EQ(0, More(true, IDOK, "road_more_dialog"));
    EXPECT_EQ(1, Long(TAG_DETECTPAGESIZE));
    EXPECT_EQ(kCancelled, More(false, IDCANCEL, nullptr));
    EXPECT_EQ(1, Long(TAG_DETECTPAGESIZE));
}

// The main dialog saves "A" at 200 dpi; 300 dpi chosen after it; picking "A"
// brings 200 dpi back; the store in AppData holds [A] with the core's keys.
TEST_F(MoreRoad, PreferenceRoundTrip) {
    const std::string appData = orvtest::TempPath("more-road-appdata");
    CreateDirectoryA(appData.c_str(), nullptr);
    const std::string store = appData + "\\Norvi Electronics\\Scanner drivers";
    RemoveStores(store);  // an earlier run's [A] would be asked about
    char oldAppData[MAX_PATH] = {};
    const bool hadAppData = GetEnvironmentVariableA("AppData", oldAppData, MAX_PATH) > 0;
    SetEnvironmentVariableA("AppData", appData.c_str());
    LoadDriver();
    ASSERT_FALSE(HasFatalFailure());
    std::string afterChange, afterPick, picked;
    DialogDriver driver;
    driver.Drive([&] { Send(PIX_DRV_SET_DIALOG, 0, 0); },
                 [&](DialogDriver& d) {
                     HWND dialog = WaitDialogWith(d, kResolutionList, 0);
                     if (!dialog) return;
                     EXPECT_TRUE(DialogDriver::Choose(dialog, kResolutionList, "200 dpi"));
                     d.Click(dialog, 5001);
                     if (HWND save = d.WaitWindow("Save User Preference", "#32770")) {
                         SetDlgItemTextA(save, 5000, "A");
                         d.Click(save, IDOK);
                         d.WaitGone(save);
                     }
                     EXPECT_TRUE(DialogDriver::Choose(dialog, kResolutionList, "300 dpi"));
                     afterChange = Selected(dialog, kResolutionList);
                     EXPECT_TRUE(DialogDriver::Choose(dialog, kPreferenceList, "A"));
                     afterPick = Selected(dialog, kResolutionList);
                     picked = Selected(dialog, kPreferenceList);
                     d.Screenshot(dialog, "road_preference_picked");
                     d.Click(dialog, IDCANCEL);
                 });
    EXPECT_EQ("300 dpi", afterChange);
    EXPECT_EQ("200 dpi", afterPick);
    EXPECT_EQ("A", picked);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((store + "\\*WithFlatbed").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search) << "the driver's folder under " << store;
    FindClose(search);
    const std::string file = store + "\\" + found.cFileName + "\\userpreference.dat";
    char keys[32768] = {};
    const DWORD n = GetPrivateProfileSectionA("A", keys, sizeof keys, file.c_str());
    std::vector<std::string> lines;
    for (const char* at = keys; *at; at += strlen(at) + 1) lines.push_back(at);
    EXPECT_GT(n, 0u) << file;
    // The kit's keys (tag and window) and the flatbed's named copies, at 200 dpi.
    for (const char* key : {"282(0)=200", "XResolution_flatbed(0)=200"})
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), key)) << key << " in [A] of " << file;
    EndDriver();
    SetEnvironmentVariableA("AppData", hadAppData ? oldAppData : nullptr);
    RemoveStores(store);
}

}  // namespace
