/*
 * Wraps a Win32 file handle, with INVALID_HANDLE_VALUE in m_hFile meaning closed. Open translates
 * the open flags for CreateFile and reports failure through its return value and an optional
 * CFileException, while the constructor and the transfer and positioning methods throw.
 * m_strFileName is set on a successful Open and stays after Close, so that errors can name the
 * file. Reads, writes and seeks share the handle's one file pointer.
 */
#include "mfc/File.h"

#include "FileFilter.h"

namespace mfc {

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

[[noreturn]] void ThrowLastError(const tstring& fileName) {
    // The error code belongs to the thread and later system calls may replace it, so this must run
    // directly after the call that failed.
    const DWORD error = GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(LONG(error)), LONG(error), fileName.c_str());
}

tstring FullPathOf(LPCTSTR fileName) {
    TCHAR full[MAX_PATH] = {};
    const DWORD length = GetFullPathName(fileName, MAX_PATH, full, nullptr);
    // GetFullPathName returns 0 on failure and the needed size when the buffer is too small. In
    // both cases the name is kept as it was given.
    return length > 0 && length < MAX_PATH ? tstring(full, length) : tstring(fileName);
}

void Fill(CFileException* error, int cause, LONG osError, LPCTSTR fileName) {
    if (!error) return;
    error->m_cause = cause;
    error->m_lOsError = osError;
    error->m_strFileName = fileName ? fileName : _T("");
}

void CopyName(const tstring& name, CFileStatus& status) {
    const size_t count = name.size() < MAX_PATH - 1 ? name.size() : MAX_PATH - 1;
    name.copy(status.m_szFullName, count);
    status.m_szFullName[count] = TCHAR(0);
}

}  // namespace

CFile::CFile(LPCTSTR fileName, UINT openFlags) {
    CFileException error;
    // Open fills error on each of its failing paths, so the exception thrown here carries the
    // cause and system code.
    if (!Open(fileName, openFlags, &error)) {
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName.c_str());
    }
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
    // An object that already holds a file refuses a second Open, which would otherwise lose the
    // first handle.
    if (m_hFile != INVALID_HANDLE_VALUE || !fileName) {
        Fill(error, CFileException::genericException, -1, fileName);
        return FALSE;
    }
    DWORD access = 0;
    // The low two bits hold a single access mode, not separate flags; the combination that matches
    // none of the three is refused.
    switch (openFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
        Fill(error, CFileException::genericException, ERROR_INVALID_PARAMETER, fileName);
        return FALSE;
    }
    DWORD share = 0;  // shareExclusive, and shareCompat with it
    // The flags say what others are denied, while CreateFile wants what they are allowed: denying
    // write thus becomes FILE_SHARE_READ.
    switch (openFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: break;
    }
    DWORD creation = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate. CREATE_ALWAYS empties an existing
    // file, OPEN_ALWAYS keeps its content.
    if (openFlags & modeCreate) creation = (openFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, (openFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE file = CreateFile(fileName, access, share, &security, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        Fill(error, CFileException::OsErrorToException(LONG(code)), LONG(code), fileName);
        return FALSE;
    }
    m_hFile = file;
    // The full path is taken now, so a later change of the current directory does not alter which
    // file the name means.
    m_strFileName = FullPathOf(fileName);
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (count == 0) return 0;
    DWORD read = 0;
    // Reaching the end of the file is no error: the call succeeds with fewer bytes than asked for,
    // or 0.
    if (!ReadFile(m_hFile, buffer, count, &read, nullptr)) ThrowLastError(m_strFileName);
    return UINT(read);
}

void CFile::Write(const void* buffer, UINT count) {
    if (count == 0) return;
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, count, &written, nullptr)) ThrowLastError(m_strFileName);
    // A write that succeeds but stores less than count is reported as a full disk, so a normal
    // return means that all bytes were taken.
    if (written != count) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName.c_str());
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    // A value other than current or end counts as begin.
    const DWORD method = from == current ? FILE_CURRENT : from == end ? FILE_END : FILE_BEGIN;
    if (!SetFilePointerEx(m_hFile, distance, &position, method)) ThrowLastError(m_strFileName);
    return ULONGLONG(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError(m_strFileName);
    return ULONGLONG(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(m_hFile, LARGE_INTEGER{}, &position, FILE_CURRENT)) ThrowLastError(m_strFileName);
    return ULONGLONG(position.QuadPart);
}

void CFile::SetLength(ULONGLONG length) {
    const ULONGLONG position = GetPosition();
    // SetEndOfFile cuts or extends at the file pointer, so the pointer must move there first.
    // Afterwards a position of 10 is restored for a length of 50, but a position of 100 would lie
    // past the end and stays at 50.
    Seek(LONGLONG(length), begin);
    if (!SetEndOfFile(m_hFile)) ThrowLastError(m_strFileName);
    if (position < length) Seek(LONGLONG(position), begin);
}

void CFile::Flush() {
    if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    HANDLE file = m_hFile;
    // Cleared before the handle is closed: if this throws, the destructor's Abort does not close
    // the same handle again.
    m_hFile = INVALID_HANDLE_VALUE;
    if (!CloseHandle(file)) ThrowLastError(m_strFileName);
}

void CFile::Abort() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    // The result is ignored so that the destructor, which relies on this method, does not throw.
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

tstring CFile::GetFileName() const { return core::FileNameOf(std::basic_string_view<TCHAR>(m_strFileName)); }

BOOL CFile::GetStatus(CFileStatus& status) const {
    // Cleared first, so a caller sees no old values after a failure.
    status = CFileStatus{};
    if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!GetFileInformationByHandle(m_hFile, &facts)) return FALSE;
    status.m_ctime = facts.ftCreationTime;
    status.m_mtime = facts.ftLastWriteTime;
    status.m_atime = facts.ftLastAccessTime;
    // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. Without the cast the
    // shift would be done in 32 bits.
    status.m_size = (ULONGLONG(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    // Keeps the low eight attribute bits, such as read-only, hidden and directory; higher ones are
    // dropped.
    status.m_attribute = BYTE(facts.dwFileAttributes);
    CopyName(m_strFileName, status);
    return TRUE;
}

// Asks by name and opens no handle, so it needs no CFile object.
BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status) {
    status = CFileStatus{};
    if (!fileName) return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (!GetFileAttributesEx(fileName, GetFileExInfoStandard, &facts)) return FALSE;
    status.m_ctime = facts.ftCreationTime;
    status.m_mtime = facts.ftLastWriteTime;
    status.m_atime = facts.ftLastAccessTime;
    status.m_size = (ULONGLONG(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
    status.m_attribute = BYTE(facts.dwFileAttributes);
    CopyName(FullPathOf(fileName), status);
    return TRUE;
}

}  // namespace mfc
