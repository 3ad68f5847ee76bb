// A COM error object: an HRESULT and the system's text for it. Thrown by value
// (AfxThrowComError) where a COM call's failure ends a step.
#pragma once

#include <windows.h>

#include "mfc/Text.h"

namespace mfc {

class CComError {
public:
    explicit CComError(HRESULT hr) : m_hr(hr) {}

    HRESULT Error() const { return m_hr; }
    // The low word of an HRESULT of FACILITY_ITF in the dispatch range
    // (0x80040200 and above), else 0.
    WORD WCode() const;
    // The system's text for the HRESULT (FormatMessage, line ends dropped); for
    // a code the system has no text for, our own: "Unknown error 0x%08X", or
    // "Dispatch error #%d" for a WCode.
    LPCTSTR ErrorMessage() const;

private:
    HRESULT m_hr;
    mutable tstring m_message;
    mutable bool m_formatted = false;
};

// Throws CComError(hr) (by value).
[[noreturn]] void AfxThrowComError(HRESULT hr);

}  // namespace mfc
