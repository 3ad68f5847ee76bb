// A file of the system, opened by name with the original's mode flags. Open
// answers FALSE (and fills a CFileException when given); the other operations
// throw CFileException* on failure (catch and Delete()).
#pragma once

#include <windows.h>

#include "mfc/Exceptions.h"
#include "mfc/Object.h"
#include "mfc/Text.h"

namespace mfc {

struct CFileStatus {
    FILETIME m_ctime{};   // creation
    FILETIME m_mtime{};   // last write
    FILETIME m_atime{};   // last access
    ULONGLONG m_size = 0;  // the whole 64-bit size
    BYTE m_attribute = 0;  // the low byte of the file's attributes
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,      // taken as shareExclusive
        shareExclusive = 0x0010,   // no other opening while this one lasts
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,       // made, or emptied unless modeNoTruncate
        modeNoTruncate = 0x2000,
        typeText = 0x4000,         // no effect: every file is binary here
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    explicit CFile(HANDLE file) : m_hFile(file) {}
    // Opens or throws CFileException*.
    CFile(LPCTSTR fileName, UINT openFlags);
    // Closes a file it still holds (errors ignored).
    ~CFile() override;

    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read (fewer at the end of the file).
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    // FALSE when the file is not open or its facts cannot be read.
    BOOL GetStatus(CFileStatus& status) const;
    // The facts of a file by name, without opening it for data.
    static BOOL GetStatus(LPCTSTR fileName, CFileStatus& status);

    const tstring& GetFilePath() const { return m_strFileName; }
    tstring GetFileName() const;  // the last part of the path
    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    static const HANDLE hFileNull;

protected:
    tstring m_strFileName;
};

}  // namespace mfc
