// The system's file open and save dialogs. The filter is the original's
// "|"-separated list of description and pattern pairs, ended by "||":
//     "mcs file (*.mcs)|*.mcs||"
// The new style (the default) shows the system's common item dialog; the old
// style, or a system without it, GetOpenFileName / GetSaveFileName.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <vector>

#include "mfc/MessageMap.h"
#include "mfc/Text.h"

namespace mfc {

class CWnd;

class CFileDialog : public CCmdTarget {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // `flags` are the OFN_ flags (OFN_HIDEREADONLY, OFN_OVERWRITEPROMPT,
    // OFN_FILEMUSTEXIST, OFN_CREATEPROMPT, ...); the new style takes each one
    // the item dialog has a counterpart for.
    explicit CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);

    // IDOK with the chosen path, IDCANCEL when the user cancelled or the
    // dialog could not be shown.
    virtual INT_PTR DoModal();

    tstring GetPathName() const;   // the whole path chosen
    tstring GetFileName() const;   // its last part
    tstring GetFileExt() const;    // the extension without its dot ("" without one)
    tstring GetFileTitle() const;  // the last part without the extension
    tstring GetFolderPath() const; // the folder part without the last separator

    // The old style's record: the filter, flags and owner are set from the
    // constructor; a caller may change them before DoModal.
    OPENFILENAME m_ofn{};
    BOOL m_bOpenFileDialog;
    BOOL m_bVistaStyle;

protected:
    INT_PTR DoModalOldStyle(HWND owner);
    // -1 when the item dialog is not there (the old style runs then).
    INT_PTR DoModalItemDialog(HWND owner);

    CWnd* m_pParentWnd;
    tstring m_strDefExt;
    tstring m_strFilter;           // with "\0" between the parts, for m_ofn
    std::vector<TCHAR> m_fileBuffer;  // m_ofn.lpstrFile
    tstring m_strPathName;
};

}  // namespace mfc
