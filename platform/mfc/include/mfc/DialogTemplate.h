// A dialog template in memory: loaded from this module's resources or copied
// from one, with its font read or replaced (the dialogs run with a translated
// font). Both forms (DIALOG and DIALOGEX) are read.
#pragma once

#include <windows.h>

#include <string>

#include "mfc/Text.h"

namespace mfc {

class CDialogTemplate {
public:
    CDialogTemplate() = default;
    // A copy of `dialogTemplate` (its size found by reading it).
    explicit CDialogTemplate(const DLGTEMPLATE* dialogTemplate, UINT maxSize);
    ~CDialogTemplate();
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    // Loads the template resource (a name or MAKEINTRESOURCE(id)) of this
    // module's resource handle. FALSE when it is missing or cannot be read.
    BOOL Load(LPCTSTR templateName);
    // A copy of `size` bytes of a template; FALSE when they are not one.
    BOOL SetTemplate(const DLGTEMPLATE* dialogTemplate, UINT size);
    // Sets the face and size (points) of the dialog's font; a template without
    // a font gets one. FALSE without a template.
    BOOL SetFont(LPCTSTR faceName, WORD fontSize);
    // The face and size of the default GUI font (the size given, or its own).
    BOOL SetSystemFont(WORD fontSize = 0);
    // FALSE when the template has no font.
    BOOL GetFont(tstring& faceName, WORD& fontSize) const;
    void GetSizeInDialogUnits(SIZE* size) const;
    // The item count, or 0 without a template.
    int GetItemCount() const;

    // Hands the template over (the caller frees it with GlobalFree).
    HGLOBAL Detach();

    static BOOL IsDialogEx(const DLGTEMPLATE* dialogTemplate);

    HGLOBAL m_hTemplate = nullptr;  // movable memory; lock it to pass it on
    DWORD m_dwTemplateSize = 0;
    BOOL m_bSystemFont = FALSE;

private:
    BOOL Replace(const void* bytes, size_t size);
};

}  // namespace mfc
