// Files, file exceptions, the COM error object and the system's file dialogs
// in both styles, for the build's text kind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DialogDriver.h"
#include "ScreenshotName.h"
#include "mfc/afxwin.h"

namespace {

using mfc::CFile;
using mfc::CFileException;
using mfc::tstring;
using orvtest::DialogDriver;

// A folder of its own under the temporary folder, removed with what it holds.
class TempFolder {
public:
    // The process id keeps test programs running side by side in separate folders. Within one
    // process the path is the same each time, so one TempFolder has to be gone before the next is
    // made.
    TempFolder() {
        TCHAR base[MAX_PATH] = {};
        GetTempPath(MAX_PATH, base);
        m_path = tstring(base) + _T("mfcfile") + mfc::AfxFromAnsi(std::to_string(GetCurrentProcessId()));
        CreateDirectory(m_path.c_str(), nullptr);
    }
    // RemoveDirectory takes only an empty folder, so the files go first. A registered name that
    // was never created just makes its DeleteFile fail. Objects declared after the folder in a
    // test are destroyed before it.
    ~TempFolder() {
        for (const tstring& file : m_files) DeleteFile(file.c_str());
        RemoveDirectory(m_path.c_str());
    }
    // Creates nothing: it notes the full path for the destructor and returns a copy, which stays
    // valid when a later call makes the vector grow.
    tstring File(const tstring& name) {
        m_files.push_back(m_path + _T("\\") + name);
        return m_files.back();
    }
    const tstring& Path() const { return m_path; }

private:
    tstring m_path;
    std::vector<tstring> m_files;
};

// The file is closed before returning, so a test can open it exclusively straight afterwards.
void WriteBytes(const tstring& path, const std::string& bytes) {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write(bytes.data(), UINT(bytes.size()));
    file.Close();
}

tstring MessageOf(const CFileException& error, UINT size = 256) {
    // The buffer starts full of '#', not zeros, so the end of the returned string has to come from
    // GetErrorMessage itself. The size counts characters with the terminator: 10 leaves room for
    // 9.
    std::vector<TCHAR> text(size, TCHAR('#'));
    error.GetErrorMessage(text.data(), size);
    return text.data();
}

TEST(File, AnExclusiveOpenKeepsEveryOtherOpeningOutUntilItCloses) {
    TempFolder folder;
    const tstring path = folder.File(_T("image.mcs"));
    WriteBytes(path, "0123456789");

    CFile held;
    ASSERT_TRUE(held.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    // One opening shares everything and only reads, one wants the file for itself, one also wants
    // to write. All three must fail, because the share mode of the handle already open decides,
    // whatever the newcomer offers.
    const UINT others[] = {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareExclusive,
                           CFile::modeReadWrite | CFile::shareDenyNone};
    for (UINT flags : others) {
        SCOPED_TRACE(flags);
        CFile other;
        CFileException error;
        EXPECT_FALSE(other.Open(path.c_str(), flags, &error));
        EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
        EXPECT_EQ(ERROR_SHARING_VIOLATION, error.m_lOsError);
        EXPECT_EQ(_T("\"") + path + _T("\" is in use by another program."), MessageOf(error));
    }
    // And the system's own opening too.
    HANDLE raw = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, raw);
    // Reached only when the expectation above has failed; a handle left open would then keep the
    // folder's clean-up from removing the file.
    if (raw != INVALID_HANDLE_VALUE) CloseHandle(raw);

    held.Close();
    // The same flags as the first refused opening, so only the closing of the first handle can
    // make the difference.
    CFile after;
    EXPECT_TRUE(after.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
}

TEST(File, OpenFailuresGiveTheirCauseAndTextWithoutCreatingAnything) {
    TempFolder folder;
    struct Case {
        tstring path;
        UINT flags;
        int cause;
        const TCHAR* text;  // after the quoted name
    };
    // Registered but not created. Should an opening create it by mistake, the folder's destructor
    // still removes it.
    const tstring missing = folder.File(_T("missing.mcs"));
    // The first path lacks only the file, the second lacks its folder too. Windows tells these
    // apart, and so must the cause: fileNotFound against badPath.
    const Case cases[] = {
        {missing, CFile::modeRead | CFile::shareExclusive, CFileException::fileNotFound, _T(" was not found.")},
        {folder.Path() + _T("\\no folder\\x.mcs"), CFile::modeRead, CFileException::badPath,
         _T(" is not valid.")},
    };
    for (const Case& c : cases) {
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error));
        EXPECT_EQ(c.cause, error.m_cause);
        EXPECT_EQ(c.path, error.m_strFileName);
        const tstring text = MessageOf(error);
        // Compares just the tail of the message: for " was not found." that is its last 15
        // characters. The quoted path in front is checked separately below.
        EXPECT_EQ(c.text, text.substr(text.size() - tstring(c.text).size()));
        EXPECT_NE(tstring::npos, text.find(c.path));
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(missing.c_str()));
    // The constructor that opens throws the same, as a pointer to delete.
    bool thrown = false;
    try {
        // The flag set in the handler is needed because a constructor that returned normally would
        // otherwise pass unnoticed.
        CFile file(missing.c_str(), CFile::modeRead);
    } catch (CFileException* e) {
        thrown = true;
        EXPECT_EQ(CFileException::fileNotFound, e->m_cause);
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

TEST(File, ErrorMessagesAreCutToTheBufferAndAlwaysEnded) {
    CFileException error(CFileException::accessDenied, ERROR_ACCESS_DENIED, _T("C:\\a.mcs"));
    EXPECT_EQ(_T("Access to \"C:\\a.mcs\" was denied."), MessageOf(error));
    // Ten characters hold the nine of "Access to" and the terminator; a buffer of one holds the
    // terminator alone, which gives an empty text.
    EXPECT_EQ(_T("Access to"), MessageOf(error, 10));
    EXPECT_EQ(_T(""), MessageOf(error, 1));
    // Without a file name the message has to read as a whole sentence, with no empty quotes in it.
    CFileException unnamed(CFileException::diskFull);
    EXPECT_EQ(_T("The disk is full: the file could not be written."), MessageOf(unnamed));
}

TEST(File, ReadsWritesAndStatusesCarryTheWhole64BitSize) {
    TempFolder folder;
    const tstring path = folder.File(_T("big.bin"));
    WriteBytes(path, "abc");
    // Past 4 GiB without writing it: the end moved out (a sparse file on the host).
    const ULONGLONG big = 0x140000005ull;
    {
        CFile file(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive);
        // The size is 5 GiB and 5 bytes. Its low 32 bits are 0x40000005, so a size cut to 32 bits
        // anywhere on the way would differ from it.
        file.SetLength(big);
        EXPECT_EQ(big, file.GetLength());
        mfc::CFileStatus status;
        ASSERT_TRUE(file.GetStatus(status));
        EXPECT_EQ(big, status.m_size);
        EXPECT_EQ(path, tstring(status.m_szFullName));
        // Reading at the start gets the bytes written; at the end, fewer than asked.
        char bytes[8] = {};
        // No Seek comes before this read, so the test also requires that SetLength, GetLength and
        // GetStatus leave the position at 0.
        EXPECT_EQ(3u, file.Read(bytes, 3));
        EXPECT_EQ(std::string("abc"), std::string(bytes, 3));
        // The position becomes 0x140000003. The read asks for 8 bytes, gets the 2 that are left
        // and stops exactly at the end; a short count is the normal answer there, not an
        // exception.
        file.Seek(-2, CFile::end);
        EXPECT_EQ(2u, file.Read(bytes, 8));
        EXPECT_EQ(big, file.GetPosition());
    }
    // Asked by name only after the block above has destroyed the CFile that held the path
    // exclusively.
    mfc::CFileStatus byName;
    ASSERT_TRUE(CFile::GetStatus(path.c_str(), byName));
    EXPECT_EQ(big, byName.m_size);
    // byName still holds the big size from the call before, so the zero expected next shows that a
    // failed GetStatus clears it.
    EXPECT_FALSE(CFile::GetStatus(folder.File(_T("none")).c_str(), byName));
    EXPECT_EQ(0u, byName.m_size);
}

#ifdef UNICODE
TEST(File, TheWideBuildOpensNamesOutsideTheCodePage) {
    TempFolder folder;
    // Katakana letters, which a Western code page cannot hold. The path has to stay wide all the
    // way to the system for the opening to find the file.
    const tstring path = folder.File(L"\u30D5\u30A1\u30FC\u30E0.mcs");
    WriteBytes(path, "x");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    EXPECT_EQ(L"\u30D5\u30A1\u30FC\u30E0.mcs", file.GetFileName());
    EXPECT_EQ(1u, file.GetLength());
}
#endif

TEST(ComError, TheSystemsTextWithoutItsLineEndAndOurOwnForUnknownCodes) {
    const mfc::CComError denied(E_ACCESSDENIED);
    EXPECT_EQ(E_ACCESSDENIED, denied.Error());
    const tstring text = denied.ErrorMessage();
    // An assertion that stops the test, since back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_NE(TCHAR('\n'), text.back());
    EXPECT_NE(TCHAR('\r'), text.back());
    // The system's own text for the code, whatever the system's language.
    TCHAR system[512] = {};
    // The inserts are ignored because no arguments are passed for them; language 0 leaves the
    // choice of language to the system.
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(E_ACCESSDENIED), 0,
                  system, 512, nullptr);
    // Position 0 means that our text is the beginning of the system's, which still has its line
    // end.
    EXPECT_EQ(0u, tstring(system).find(text));

    // A code without a system text falls back to its number, as eight upper-case hexadecimal
    // digits.
    EXPECT_EQ(tstring(_T("Unknown error 0x805B0001")), mfc::CComError(HRESULT(0x805B0001)).ErrorMessage());
    bool thrown = false;
    try {
        // Thrown as an object and caught by reference, unlike CFileException above, which comes as
        // a pointer and needs Delete.
        mfc::AfxThrowComError(HRESULT(0x805B0001));
    } catch (const mfc::CComError& e) {
        thrown = true;
        EXPECT_EQ(HRESULT(0x805B0001), e.Error());
    }
    EXPECT_TRUE(thrown);
}

// The file dialog's window: the old style's and the item dialog's are both dialogs.
HWND WaitFileDialog(DialogDriver& d) { return d.WaitWindow(nullptr, "#32770"); }

// The file name field: the first edit of the dialog (the old style's sits in a combo box).
HWND NameField(HWND dialog) { return DialogDriver::ChildOfClass(dialog, "Edit"); }

// Every item of every combo box of the dialog.
std::vector<std::string> ComboItems(HWND dialog) {
    std::vector<std::string> items;
    // ChildOfClass is asked for the combo box numbered 0, 1, 2 and so on; the first null ends the
    // loop.
    for (int n = 0; HWND combo = DialogDriver::ChildOfClass(dialog, "ComboBox", n); ++n) {
        for (const std::string& item : DialogDriver::ListItems(combo)) items.push_back(item);
    }
    return items;
}

// The name labels a failure, open is the dialog's first argument and vista its last.
struct DialogCase {
    const char* name;
    BOOL open;
    BOOL vista;
};

std::string Narrow(const tstring& text) {
    const std::wstring wide = mfc::AfxToWide(text);
    // Three bytes are set aside for each UTF-16 unit, and one more so that the size passed is
    // never 0, which would only ask for the length needed. The real count then cuts the string:
    // "abc" gets 10 bytes and keeps 3.
    std::string out(wide.size() * 3 + 1, '\0');
    out.resize(size_t(WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), out.data(), int(out.size()), nullptr, nullptr)));
    return out;
}

TEST(FileDialog, BothStylesOfferTheFilterAndAnswerTheTypedPathOrCancel) {
    const DialogCase cases[] = {
        {"open, new style", TRUE, TRUE},
        {"open, old style", TRUE, FALSE},
        {"save, new style", FALSE, TRUE},
        {"save, old style", FALSE, FALSE},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each pass and removed at its end, so the next case can use the same path
        // again.
        TempFolder folder;
        const tstring existing = folder.File(_T("image.mcs"));
        WriteBytes(existing, "fw");
        // Open picks the existing file; save types a name without extension.
        const tstring typed = c.open ? existing : folder.Path() + _T("\\saved");
        // Called only to register the name: the typed text has no extension, so the folder would
        // not otherwise know of saved.mcs.
        folder.File(_T("saved.mcs"));
        // The filter is a row of name and pattern pairs parted by '|' and closed by "||". The
        // default extension "mcs" is what turns the typed "saved" into "saved.mcs".
        mfc::CFileDialog dialog(c.open, _T("mcs"), nullptr, OFN_HIDEREADONLY | OFN_CREATEPROMPT,
                                _T("mcs file (*.mcs)|*.mcs|All files (*.*)|*.*||"), nullptr, 0, c.vista);
        // 0 is neither IDOK nor IDCANCEL, so a dialog that never answered cannot pass.
        INT_PTR result = 0;
        std::vector<std::string> items;
        DialogDriver driver;
        // DoModal returns only when the dialog has ended, so the second function has to do its
        // work while the first is still inside it.
        driver.Drive([&] { result = dialog.DoModal(); },
                     [&](DialogDriver& d) {
                         HWND window = WaitFileDialog(d);
                         if (!window) return;
                         // Read while the dialog is open, as its combo boxes disappear with it.
                         items = ComboItems(window);
                         HWND field = NameField(window);
                         EXPECT_NE(nullptr, field);
                         // The timeout keeps a hung dialog from blocking the test. The temporary
                         // wide string lives until the call has returned, so the pointer stays
                         // good for the whole message.
                         SendMessageTimeoutW(field, WM_SETTEXT, 0, LPARAM(mfc::AfxToWide(typed).c_str()),
                                             SMTO_ABORTIFHUNG, orvtest::kDialogWaitMs, nullptr);
                         d.Click(window, IDOK);
                         d.WaitGone(window);
                     });
        EXPECT_EQ(IDOK, result);
        const tstring expected = c.open ? existing : typed + _T(".mcs");
        EXPECT_EQ(Narrow(expected), Narrow(dialog.GetPathName()));
        EXPECT_EQ(c.open ? _T("image.mcs") : _T("saved.mcs"), dialog.GetFileName());
        EXPECT_EQ(_T("mcs"), dialog.GetFileExt());
        // The folder is expected without a trailing backslash, as TempFolder keeps it.
        EXPECT_EQ(Narrow(folder.Path()), Narrow(dialog.GetFolderPath()));
        EXPECT_NE(items.end(), std::find(items.begin(), items.end(), "mcs file (*.mcs)"));
        EXPECT_NE(items.end(), std::find(items.begin(), items.end(), "All files (*.*)"));
    }
}

TEST(FileDialog, CancelAnswersCancelWithNoPath) {
    for (BOOL vista : {TRUE, FALSE}) {
        SCOPED_TRACE(vista);
        // The filter has blanks around its bars, and "*.dat" is given as the initial name; after a
        // cancel even that must not appear as the path.
        mfc::CFileDialog dialog(TRUE, nullptr, _T("*.dat"), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                _T("Pref (*.dat) | *.dat | All (*.*) | *.*||"), nullptr, 0, vista);
        INT_PTR result = 0;
        DialogDriver driver;
        driver.Drive([&] { result = dialog.DoModal(); },
                     [&](DialogDriver& d) {
                         HWND window = WaitFileDialog(d);
                         if (!window) return;
                         // Taken before the click, while the window exists. Each style has its own
                         // name, so the second picture does not replace the first.
                         d.CaptureSystemDialog(window, mfctest::ScreenshotName(vista ? "mfc_file_dialog_new_style" : "mfc_file_dialog_old_style"));
                         d.Click(window, IDCANCEL);
                         d.WaitGone(window);
                     });
        EXPECT_EQ(IDCANCEL, result);
        EXPECT_EQ(_T(""), dialog.GetPathName());
    }
}

}  // namespace
