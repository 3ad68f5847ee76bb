/*
 * Reads the settings from the ini file beside the module and derives from them the dialog
 * templates, and builds the path of the preference store under the user's AppData. The ini path is
 * worked out once, but the values are read again at each call. The store path depends on the
 * driver's name, so each driver name leads to a folder of its own. An empty path means that there
 * is no store, and callers must test for it before using a profile function.
 */
#include "UISettings.h"

#include <windows.h>

#include "InfoLog.h"
#include "ModuleFolder.h"
#include "UICtrl.h"
#include "UiText.h"
#include "resource.h"

namespace orv::ui {

namespace {

constexpr const char* kSection = "PFS";
constexpr DWORD kModuleNameBytes = 64;
constexpr DWORD kAppDataChars = 260;

int ReadInt(const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, IniPath().c_str()));
}

bool IsName(const char* name) { return lstrcmpiA(GetUIModuleName().c_str(), name) == 0; }

}  // namespace

const std::string& IniPath() {
    // A function-local static: the folder lookup and the trace line happen at the first call only.
    static const std::string path = [] {
        const std::string p = ModuleFolder(ThisModule()) + "\\PFS.ini";
        LogTrace("ini file path is %s", p.c_str());
        return p;
    }();
    return path;
}

std::string GetUIModuleName() {
    char name[kModuleNameBytes] = {};
    // A longer value is cut to 63 characters and the terminator.
    GetPrivateProfileStringA(kSection, "UIModuleName", kDefaultUIModuleName, name, kModuleNameBytes,
                             IniPath().c_str());
    return name;
}

int GetMaxUserPreferenceStrings() { return ReadInt("MaxUserPreferenceStrings", 32); }
int GetMaxUserPreferences() { return ReadInt("MaxUserPreferences", 100); }
bool IsSeparationSavingEnabled() { return ReadInt("EnableSeparationSaving", 1) != 0; }

int MainTemplateId() {
    if (IsName("PFSUI.dll")) return IDD_MAIN_PFSUI;
    if (IsName("magpieUI.dll")) return IDD_MAIN_MAGPIEUI;
    return IDD_MAIN;
}

int MoreTemplateId() {
    if (IsName("PFSUI.dll")) return IDD_MORE_PFSUI;
    if (IsName("magpieUI.dll")) return IDD_MORE_MAGPIEUI;
    return IDD_MORE;
}

std::string GetUserPreferenceFolder(COrvUICtrl* ui) {
    return GetUserPreferenceFolder(ui ? ui->information() : nullptr);
}

std::string GetUserPreferenceFolder(IOrvCommonInformation* information) {
    char appData[kAppDataChars] = {};
    // On success the count leaves out the terminator, and when the buffer is too small it is the
    // size needed. So 259 characters still fit, while 260 give 261 and are refused below.
    const DWORD n = GetEnvironmentVariableA("AppData", appData, kAppDataChars);
    // Unset, or longer than the read: no folder at the drive's root.
    if (n == 0 || n >= kAppDataChars) {
        LogError("AppData unusable (%lu characters) %s %d", static_cast<unsigned long>(n), "functions", __LINE__);
        return std::string();
    }
    std::string folder = std::string(appData) + "\\Norvi Electronics";
    // CreateDirectoryA makes only the last level of a path, so the levels are made from the top
    // down. It fails for a folder that already exists, which is the usual case, so the result is
    // not looked at.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += "\\Scanner drivers";
    CreateDirectoryA(folder.c_str(), nullptr);
    const char* name = information ? information->GetInformationString(ORV_INFO_NAME_WITH_FLATBED) : nullptr;
    folder += "\\" + PreferenceFolderName(name ? name : "");
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

std::string GetUserPreferencePath(COrvUICtrl* ui) {
    const std::string folder = GetUserPreferenceFolder(ui);
    return folder.empty() ? std::string() : folder + "\\userpreference.dat";
}

}  // namespace orv::ui
