/*
 * Converts strings between wide characters and the ANSI code page. In a UNICODE build tstring is
 * the wide form and only AfxFromAnsi converts; otherwise tstring is narrow and the two wide
 * functions do.
 */
#include "mfc/Text.h"

namespace mfc {

namespace {

std::wstring WideOfCodePage(const std::string& text, UINT codePage) {
    if (text.empty()) return {};
    // This first call only measures. The source length is passed in, so no terminator is counted
    // or written and embedded nulls are converted with the rest. A failure gives an empty string.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

[[maybe_unused]] std::string AnsiOfWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace

#ifdef UNICODE
tstring AfxFromWide(const std::wstring& text) { return text; }
std::wstring AfxToWide(const tstring& text) { return text; }
tstring AfxFromAnsi(const std::string& text) { return WideOfCodePage(text, CP_ACP); }
#else
tstring AfxFromWide(const std::wstring& text) { return AnsiOfWide(text); }
std::wstring AfxToWide(const tstring& text) { return WideOfCodePage(text, CP_ACP); }
tstring AfxFromAnsi(const std::string& text) { return text; }
#endif

}  // namespace mfc
