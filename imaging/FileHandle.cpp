/*
 * Wraps a single Win32 file handle that can be reused for one file after another, turning failures
 * into HRESULTs.
 */
#include "FileHandle.h"

#include "OrvDll.h"
#include "orv/HResultMap.h"

namespace orv {

HRESULT CFileHandle::close() {
    if (is_open()) CloseHandle(m_handle);
    // Resetting the handle makes a second close, such as the destructor's, harmless.
    m_handle = INVALID_HANDLE_VALUE;
    return S_OK;
}

HRESULT CFileHandle::create(const char* name) { return open(name, GENERIC_WRITE); }

HRESULT CFileHandle::open(const char* name, DWORD access) {
    close();
    // The comparison is exact: read and write access combined opens an existing file instead of
    // truncating it.
    const DWORD disposition = access == GENERIC_WRITE ? CREATE_ALWAYS : OPEN_EXISTING;
    m_handle = CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return is_open() ? S_OK : LastErrorAsHresult();
}

HRESULT CFileHandle::write(const void* buffer, uint32_t bytes) {
    if (!is_open()) return E_FAIL;
    DWORD moved = 0;
    if (!WriteFile(m_handle, buffer, bytes, &moved, nullptr)) return LastErrorAsHresult();
    return moved == bytes ? S_OK : HresultFromWin32(ERROR_HANDLE_EOF);
}

HRESULT CFileHandle::read(void* buffer, uint32_t bytes) {
    if (!is_open()) return E_FAIL;
    DWORD moved = 0;
    if (!ReadFile(m_handle, buffer, bytes, &moved, nullptr)) return LastErrorAsHresult();
    // ReadFile succeeds at the end of the file with fewer bytes: 60 of 100 is an error here.
    return moved == bytes ? S_OK : HresultFromWin32(ERROR_HANDLE_EOF);
}

}  // namespace orv
