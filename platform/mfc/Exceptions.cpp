/*
 * Supplies the exception classes' message texts and the functions that throw them. Exceptions are
 * thrown as pointers to heap objects, so a handler catches a pointer and ends it with Delete.
 * ReportError shows what the virtual GetErrorMessage yields, and the overrides here share CopyText
 * for the buffer rules.
 */
#include "mfc/Exceptions.h"

#include <new>

#include "ErrorTexts.h"
#include "mfc/ModuleState.h"

namespace mfc {

namespace {

BOOL CopyText(const tstring& text, LPTSTR buffer, UINT size, PUINT helpContext) {
    if (helpContext) *helpContext = 0;
    if (!buffer || size == 0) return FALSE;
    // One place is kept for the terminator and longer text is cut: with size 5, "Out of memory."
    // becomes "Out " and still returns TRUE.
    const size_t count = text.size() < size - 1 ? text.size() : size - 1;
    text.copy(buffer, count);
    buffer[count] = TCHAR(0);
    return TRUE;
}

}  // namespace

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CResourceException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)

void CException::Delete() {
    // An object that is not marked for automatic deletion survives this call; for others the
    // pointer is dead afterwards.
    if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
    if (helpContext) *helpContext = 0;
    if (buffer && size > 0) buffer[0] = TCHAR(0);
    return FALSE;
}

int CException::ReportError(UINT type, UINT messageId) const {
    TCHAR text[512] = {};
    // The exception's own text comes first, then the caller's message id, then the fixed sentence.
    // The base class returns FALSE and so leads to the latter two.
    if (GetErrorMessage(text, 512)) return AfxMessageBox(text, type);
    if (messageId != 0) return AfxMessageBox(messageId, type);
    return AfxMessageBox(_T("An unexpected error occurred."), type);
}

BOOL CResourceException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
    return CopyText(_T("A resource of the program could not be had."), buffer, size, helpContext);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
    return CopyText(_T("Out of memory."), buffer, size, helpContext);
}

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : _T("")) {}

BOOL CFileException::GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext) const {
    const tstring text = core::FillFileName(core::FileErrorPattern(m_cause), m_strFileName);
    return CopyText(text, buffer, size, helpContext);
}

int CFileException::OsErrorToException(LONG osError) { return core::FileCauseOfOsError(uint32_t(osError)); }

void AfxThrowResourceException() { throw new CResourceException; }

void AfxThrowMemoryException() {
    // The object itself may not be had: then the language's own.
    auto* e = new (std::nothrow) CMemoryException;
    // This one is thrown by value, so a handler for CMemoryException pointers does not catch it.
    if (!e) throw std::bad_alloc();
    throw e;
}

void AfxThrowUserException() { throw new CUserException; }

void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
    throw new CFileException(cause, osError, fileName);
}

}  // namespace mfc
