/*
 * Turns an HRESULT into readable text: the system's message for the code when it has one, a
 * fallback text otherwise, built on the first request and kept in the object for later calls.
 */
#include "mfc/ComError.h"

#include "ErrorTexts.h"

namespace mfc {

WORD CComError::WCode() const { return core::ComErrorWCode(uint32_t(m_hr)); }

LPCTSTR CComError::ErrorMessage() const {
    if (m_formatted) return m_message.c_str();
    m_formatted = true;
    LPTSTR text = nullptr;
    // No arguments are passed for inserts, so a message's %1 markers must stay as they are.
    const DWORD length = FormatMessage(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(m_hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPTSTR>(&text), 0, nullptr);
    if (length > 0 && text) {
        m_message.assign(text, length);
        // The system's texts end with a line end.
        while (!m_message.empty() && (m_message.back() == TCHAR('\n') || m_message.back() == TCHAR('\r'))) {
            m_message.pop_back();
        }
    }
    if (text) LocalFree(text);
    if (m_message.empty()) m_message = AfxFromAnsi(core::ComErrorFallback(uint32_t(m_hr)));
    return m_message.c_str();
}

void AfxThrowComError(HRESULT hr) { throw CComError(hr); }

}  // namespace mfc
