// The accepted login words: HKLM "SOFTWARE\Norvi Electronics Inc.\heron"
// "LoginWords", a REG_MULTI_SZ of salted PBKDF2-SHA-256 records (LoginWords.h).
// No word is built in, and HKCU is never read for it.
#pragma once

#include <string>
#include <vector>

#include "LoginWords.h"

namespace heron {

constexpr const wchar_t* kLoginWordsKey = L"SOFTWARE\\Norvi Electronics Inc.\\heron";
constexpr const wchar_t* kLoginWordsValue = L"LoginWords";

// False when the value is missing or not a REG_MULTI_SZ.
bool ReadLoginWordsSetting(std::vector<std::string>* records);

// The typed word (UTF-16) checked against the setting; the UTF-8 copy made
// for the check is wiped. A missing or invalid setting refuses it and the log
// names the setting.
LoginCheck CheckTypedWord(const std::wstring& word);

}  // namespace heron
