// UI.dll's own settings: the [PFS] section of "PFS.ini" beside UI.dll, and
// the folder of the user preference file.
#pragma once

#include <string>

#include "orv/OrvSDKDriver.h"

namespace orv::ui {

class COrvUICtrl;

constexpr const char* kDefaultUIModuleName = "TarnUI.dll";

// "<folder of UI.dll>\PFS.ini", made once per process.
const std::string& IniPath();

// [PFS] "UIModuleName" (read into 64 bytes; default "TarnUI.dll").
std::string GetUIModuleName();
// [PFS] "MaxUserPreferenceStrings" (32) and "MaxUserPreferences" (100).
int GetMaxUserPreferenceStrings();
int GetMaxUserPreferences();
// [PFS] "EnableSeparationSaving" non-zero (default 1).
bool IsSeparationSavingEnabled();

// The templates of the main and More dialogs that UIModuleName chooses:
// "PFSUI.dll" 5005/5006, "magpieUI.dll" 5007/5008, anything else 5000/5002
// (compared without regard to case).
int MainTemplateId();
int MoreTemplateId();

// %AppData%\Norvi Electronics\Scanner drivers\<driver name with flatbed as a
// folder name>, each level made when missing. Empty (and an error line) when
// "AppData" is unset or longer than its 260-character read.
std::string GetUserPreferenceFolder(COrvUICtrl* ui);
// The same with the driver name from `information`.
std::string GetUserPreferenceFolder(IOrvCommonInformation* information);
// The folder plus "\userpreference.dat"; empty when the folder is.
std::string GetUserPreferencePath(COrvUICtrl* ui);

}  // namespace orv::ui
