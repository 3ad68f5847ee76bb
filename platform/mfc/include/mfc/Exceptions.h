// The class library's exceptions. As with the original they are thrown as
// pointers to objects made with new, and the catcher ends them with Delete():
//
//     try { ... } catch (mfc::CException* e) { e->Delete(); }
//
// No exception leaves a message handler into the system's dispatch: the
// window procedure, the dialog procedure and AfxWinMain catch and delete them.
#pragma once

#include <windows.h>

#include "mfc/Object.h"
#include "mfc/Text.h"

namespace mfc {

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}

    // Ends an exception made with new (one with m_bAutoDelete off is left alone).
    void Delete();
    // The text of the failure into `buffer` (cut to `size` - 1 characters, always
    // terminated); FALSE when the exception has no text. `helpContext` gets 0.
    virtual BOOL GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext = nullptr) const;
    // The same text in AfxMessageBox; the text of `messageId` when it has none.
    virtual int ReportError(UINT type = MB_OK, UINT messageId = 0) const;

    BOOL m_bAutoDelete;
};

// A validation failed and the user was told (CDataExchange::Fail).
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

// A resource (a window class, a template, a string) could not be had.
class CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
public:
    BOOL GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext = nullptr) const override;
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext = nullptr) const override;
};

// A file operation failed: its cause, the system's error and the file's name.
class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);

    // Our own text of the cause, naming the file when it is known (see
    // core/FileErrorText.h).
    BOOL GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext = nullptr) const override;
    // The cause of a Win32 error code.
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    tstring m_strFileName;
};

[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);

}  // namespace mfc
