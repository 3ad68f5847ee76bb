/*
 * Loads a dialog template and swaps its font for the one named by the translated font text, so a
 * translation can bring its own face and size. Both overloads end in ApplyFont and differ only in
 * how they obtain that text.
 */
#include "DialogStart.h"

#include <string>

#include "Functions.h"
#include "InfoLog.h"
#include "UiText.h"

namespace orv::ui {

namespace {

bool ApplyFont(mfc::CDialogTemplate& dialogTemplate, UINT id, const std::string& fontText) {
    if (!dialogTemplate.Load(MAKEINTRESOURCEA(id))) {
        LogError("dialog template %u not found %s %d", id, "DialogStart", __LINE__);
        return false;
    }
    const DialogFont font = ParseFontSpec(fontText);
    dialogTemplate.SetFont(font.face.c_str(), static_cast<WORD>(font.points));
    return true;
}

}  // namespace

bool LoadTranslatedTemplate(mfc::CDialogTemplate& dialogTemplate, UINT id, IOrvCommonInformation* information) {
    char font[kFontTextBytes] = {};
    lstrcpynA(font, kDialogFontText, kFontTextBytes);
    const char* translated = information ? information->TranslateText(font, kFontTextBytes) : font;
    // Ends the text again in case the translation filled the buffer. A null answer falls back to
    // what the buffer holds.
    font[kFontTextBytes - 1] = '\0';
    return ApplyFont(dialogTemplate, id, translated ? translated : font);
}

bool LoadTranslatedTemplate(mfc::CDialogTemplate& dialogTemplate, UINT id, COrvUICtrl* ui) {
    return ApplyFont(dialogTemplate, id, TranslateUIText(ui, kDialogFontText));
}

}  // namespace orv::ui
