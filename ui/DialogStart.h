// How every dialog of UI.dll starts: its template from UI.dll's resources
// with the font replaced by the translation of "MS Sans Serif/8".
#pragma once

#include <windows.h>

#include "mfc/DialogTemplate.h"
#include "orv/OrvSDKDriver.h"

namespace orv::ui {

class COrvUICtrl;

constexpr const char* kDialogFontText = "MS Sans Serif/8";
constexpr int kFontTextBytes = 512;

// The main, More and area dialogs: the font text straight through
// IOrvCommonInformation::TranslateText in a 512-byte buffer (unchanged
// without that interface). The face and size follow ParseFontSpec.
bool LoadTranslatedTemplate(mfc::CDialogTemplate& dialogTemplate, UINT id, IOrvCommonInformation* information);
// The auto-size option and user preference dialogs: through TranslateUIText.
bool LoadTranslatedTemplate(mfc::CDialogTemplate& dialogTemplate, UINT id, COrvUICtrl* ui);

}  // namespace orv::ui
