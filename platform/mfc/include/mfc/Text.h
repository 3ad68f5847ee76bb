// The text type of the class library. One set of sources builds two
// libraries: `orvmfc` with single-byte text (std::string, the A functions)
// and `orvmfcw` with UTF-16 text (std::wstring, the W functions), chosen by
// UNICODE/_UNICODE as the system's headers choose TCHAR. A module links the
// one that matches its own build.
#pragma once

#include <windows.h>

#include <tchar.h>

#include <string>

namespace mfc {

// Where the original has CString, this library takes tstring.
using tstring = std::basic_string<TCHAR>;

// A text of the build's kind from UTF-16 or from the ANSI code page, and back.
tstring AfxFromWide(const std::wstring& text);
std::wstring AfxToWide(const tstring& text);
tstring AfxFromAnsi(const std::string& text);

}  // namespace mfc
