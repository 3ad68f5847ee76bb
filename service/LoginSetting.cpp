/*
 * Reads the accepted login words from the registry and checks a typed word against them.
 * CheckTypedWord converts the word to UTF-8 and leaves the comparison to CheckLoginWord; a setting
 * that cannot be read and one with a bad record both end as BadSetting.
 */
#include "LoginSetting.h"

#include <windows.h>

#include "InfoLog.h"

namespace heron {

bool ReadLoginWordsSetting(std::vector<std::string>* records) {
    records->clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLoginWordsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD size = 0;
    LONG rc = RegQueryValueExW(key, kLoginWordsValue, nullptr, &type, nullptr, &size);
    std::u16string data;
    if (rc == ERROR_SUCCESS && type == REG_MULTI_SZ && size > 0) {
        // The size is in bytes and may be odd: 7 bytes get 4 characters of room, and the half
        // character is cut off after the read.
        data.resize((size + 1) / 2);
        rc = RegQueryValueExW(key, kLoginWordsValue, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size);
        data.resize(size / 2);
    }
    RegCloseKey(key);
    // A value that grew between the two queries fails here with ERROR_MORE_DATA.
    if (rc != ERROR_SUCCESS || type != REG_MULTI_SZ) return false;
    *records = SplitMultiString(data);
    return true;
}

LoginCheck CheckTypedWord(const std::wstring& word) {
    std::vector<std::string> records;
    LoginCheck result = LoginCheck::BadSetting;
    if (ReadLoginWordsSetting(&records)) {
        std::string utf8;
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, word.c_str(), static_cast<int>(word.size()), nullptr, 0,
                                              nullptr, nullptr);
        // An empty word converts to 0 bytes and is checked as an empty text.
        if (bytes > 0) {
            utf8.resize(bytes);
            WideCharToMultiByte(CP_UTF8, 0, word.c_str(), static_cast<int>(word.size()), &utf8[0], bytes, nullptr,
                                nullptr);
        }
        result = CheckLoginWord(records, utf8);
        if (!utf8.empty()) WipeBytes(&utf8[0], utf8.size());
    }
    if (result == LoginCheck::BadSetting)
        orv::LogError(L"no valid login setting: HKLM\\%ls \"%ls\"", kLoginWordsKey, kLoginWordsValue);
    return result;
}

}  // namespace heron
