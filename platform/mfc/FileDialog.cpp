/*
 * Shows the system's file open or save dialog and keeps the chosen path. The constructor fills the
 * old style's record m_ofn, which callers may change before DoModal. DoModal tries the COM item
 * dialog when that style is wanted and falls back to the old one if it cannot be run; both read
 * their settings from m_ofn. The result lands in m_strPathName, from which the getters take their
 * parts.
 */
#include "mfc/FileDialog.h"

#include <shobjidl.h>

#include "FileFilter.h"
#include "mfc/Wnd.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CFileDialog, CCmdTarget)

namespace {

constexpr DWORD kPathBuffer = 4096;  // characters of the chosen path

using View = std::basic_string_view<TCHAR>;

// Releases a COM interface at the scope's end.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    // Meant for calls that return an interface through a pointer. It does not release what p
    // already holds, so use it on an empty ComPtr.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// The item dialog's options for the old style's flags.
FILEOPENDIALOGOPTIONS OptionsOf(DWORD flags) {
    struct Pair {
        DWORD ofn;
        FILEOPENDIALOGOPTIONS fos;
    };
    static const Pair pairs[] = {
        {OFN_OVERWRITEPROMPT, FOS_OVERWRITEPROMPT}, {OFN_FILEMUSTEXIST, FOS_FILEMUSTEXIST},
        {OFN_PATHMUSTEXIST, FOS_PATHMUSTEXIST},     {OFN_CREATEPROMPT, FOS_CREATEPROMPT},
        {OFN_NOCHANGEDIR, FOS_NOCHANGEDIR},         {OFN_NOVALIDATE, FOS_NOVALIDATE},
        {OFN_NOREADONLYRETURN, FOS_NOREADONLYRETURN}, {OFN_NOTESTFILECREATE, FOS_NOTESTFILECREATE},
        {OFN_SHAREAWARE, FOS_SHAREAWARE},           {OFN_NODEREFERENCELINKS, FOS_NODEREFERENCELINKS},
        {OFN_DONTADDTORECENT, FOS_DONTADDTORECENT}, {OFN_FORCESHOWHIDDEN, FOS_FORCESHOWHIDDEN},
    };
    // Set whatever the flags say, since the result is read back as a file system path.
    FILEOPENDIALOGOPTIONS options = FOS_FORCEFILESYSTEM;
    for (const Pair& pair : pairs) {
        // Flags without a partner in the table, such as OFN_EXPLORER, are dropped.
        if (flags & pair.ofn) options |= pair.fos;
    }
    return options;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent, DWORD, BOOL vistaStyle)
    : m_bOpenFileDialog(openFileDialog), m_bVistaStyle(vistaStyle), m_pParentWnd(parent),
      m_strDefExt(defaultExtension ? defaultExtension : _T("")), m_fileBuffer(kPathBuffer, TCHAR(0)) {
    if (filter) m_strFilter = core::JoinFilterForSystem(core::ParseFileFilter(View(filter)));
    if (fileName) {
        const tstring initial = fileName;
        // The buffer starts zeroed and its last character is never written here, so a name that is
        // cut still ends in a zero.
        initial.copy(m_fileBuffer.data(), initial.size() < kPathBuffer - 1 ? initial.size() : kPathBuffer - 1);
    }
    m_ofn.lStructSize = sizeof m_ofn;
    // m_ofn points into this object's strings and buffer. They must not be reassigned or resized
    // while the record is in use.
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    // Filters count from 1, so this picks the first.
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = kPathBuffer;
    m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
    // The owner: the parent's top-level window, else this thread's active one.
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : GetActiveWindow();
    // The owner is disabled while the dialog runs, so it has to be the top-level window and not a
    // child control.
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    // Cleared before either dialog runs, so after a cancel the getters work on an empty path and
    // not on the previous choice.
    m_strPathName.clear();
    if (m_bVistaStyle) {
        const INT_PTR result = DoModalItemDialog(owner);
        // -1 means that the item dialog was not shown. IDOK and IDCANCEL are the user's answer and
        // must not lead to a second dialog.
        if (result != -1) return result;
    }
    return DoModalOldStyle(owner);
}

INT_PTR CFileDialog::DoModalOldStyle(HWND owner) {
    m_ofn.hwndOwner = owner;
    const BOOL chosen = m_bOpenFileDialog ? GetOpenFileName(&m_ofn) : GetSaveFileName(&m_ofn);
    // The system returns FALSE for a cancel and for an error alike; both end as IDCANCEL.
    if (!chosen) return IDCANCEL;
    m_strPathName = m_ofn.lpstrFile;
    return IDOK;
}

INT_PTR CFileDialog::DoModalItemDialog(HWND owner) {
    // The item dialog wants a single-threaded apartment; on a thread that has
    // another, the old style runs.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // S_FALSE, for a thread already set up this way, counts as success and also needs its
    // CoUninitialize. A failed call must not be paired with one, hence the early return.
    if (FAILED(started)) return -1;
    INT_PTR result = -1;
    {
        // This scope releases the COM interfaces before CoUninitialize runs below.
        ComPtr<IFileDialog> dialog;
        HRESULT hr = m_bOpenFileDialog
                         ? CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                            reinterpret_cast<void**>(&dialog))
                         : CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                                            reinterpret_cast<void**>(&dialog));
        if (SUCCEEDED(hr)) {
            std::vector<core::FilterPair<wchar_t>> pairs;
            // The filter from m_ofn, which a caller may have changed.
            for (LPCTSTR at = m_ofn.lpstrFilter; at && *at;) {
                const tstring description = at;
                // The list is description, zero, pattern, zero, with an empty string at the end.
                // For "Text Files" and "*.txt" the pointer moves 11 characters, then 6, and there
                // meets the next pair or the final zero.
                at += description.size() + 1;
                const tstring pattern = at;
                at += pattern.size() + 1;
                pairs.push_back({AfxToWide(description), AfxToWide(pattern)});
            }
            std::vector<COMDLG_FILTERSPEC> fileTypes;
            // fileTypes holds bare pointers into pairs, so it is filled once pairs is complete: a
            // growing vector would move the strings and leave the pointers dangling.
            for (const auto& pair : pairs) fileTypes.push_back({pair.description.c_str(), pair.pattern.c_str()});
            if (!fileTypes.empty()) {
                dialog->SetFileTypes(UINT(fileTypes.size()), fileTypes.data());
                dialog->SetFileTypeIndex(m_ofn.nFilterIndex ? m_ofn.nFilterIndex : 1);
            }
            FILEOPENDIALOGOPTIONS options = 0;
            dialog->GetOptions(&options);
            // Added to the options the dialog already has, so its defaults stay in force.
            dialog->SetOptions(options | OptionsOf(m_ofn.Flags));
            if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt) dialog->SetDefaultExtension(AfxToWide(m_ofn.lpstrDefExt).c_str());
            if (m_ofn.lpstrFile && *m_ofn.lpstrFile) dialog->SetFileName(AfxToWide(m_ofn.lpstrFile).c_str());
            if (m_ofn.lpstrTitle && *m_ofn.lpstrTitle) dialog->SetTitle(AfxToWide(m_ofn.lpstrTitle).c_str());
            hr = dialog->Show(owner);
            // From here on the dialog has had its turn. Any failure counts as a cancel, since -1
            // would bring up the old style as well.
            result = IDCANCEL;
            ComPtr<IShellItem> item;
            if (SUCCEEDED(hr) && SUCCEEDED(dialog->GetResult(&item))) {
                PWSTR path = nullptr;
                if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
                    m_strPathName = AfxFromWide(path);
                    // The shell allocates the path and leaves it to the caller to free.
                    CoTaskMemFree(path);
                    // Kept in the old style's record too, as callers may read it there.
                    const size_t count = m_strPathName.size() < kPathBuffer - 1 ? m_strPathName.size() : kPathBuffer - 1;
                    // Zeroing first removes the tail of a longer earlier name and supplies the
                    // terminator.
                    std::fill(m_fileBuffer.begin(), m_fileBuffer.end(), TCHAR(0));
                    m_strPathName.copy(m_fileBuffer.data(), count);
                    result = IDOK;
                }
            }
        }
    }
    CoUninitialize();
    return result;
}

tstring CFileDialog::GetPathName() const { return m_strPathName; }
tstring CFileDialog::GetFileName() const { return core::FileNameOf(View(m_strPathName)); }
tstring CFileDialog::GetFileExt() const { return core::FileExtOf(View(m_strPathName)); }
tstring CFileDialog::GetFileTitle() const { return core::FileTitleOf(View(m_strPathName)); }
tstring CFileDialog::GetFolderPath() const { return core::FolderOf(View(m_strPathName)); }

}  // namespace mfc
