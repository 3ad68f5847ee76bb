/*
 * Calls the ISIS runtime libraries through export ordinals looked up at run time. Each wrapper
 * keeps its pointer in a function-local static, so the lookup happens on the first call that needs
 * it and its outcome, found or not, holds for the rest of the process. Without the export a
 * wrapper falls back to an error code, the untranslated text, English or false.
 */
#include "KitRuntime.h"

#include <windows.h>

#include <vector>

#include "orv/IsisErrors.h"

namespace orv::kit {

namespace rt = isis::runtime;

namespace {
// The runtime libraries are already in the process when a driver runs; a
// driver loaded some other way still finds them by name.
FARPROC RuntimeProc(const char* library, int ordinal) {
    HMODULE module = GetModuleHandleA(library);
    // The reference taken here is never given back, which keeps the pointers held in the statics
    // valid.
    if (!module) module = LoadLibraryA(library);
    if (!module) return nullptr;
    return GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
}

// Nothing checks Fn against the export: its signature and calling convention must match the
// ordinal.
template <typename Fn>
Fn Bind(const char* library, int ordinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(RuntimeProc(library, ordinal)));
}
}  // namespace

int32_t RuntimeDefaultHandler(uint32_t data, uint16_t msg, int32_t p1, int32_t p2) {
    static auto handler = Bind<rt::PixDefaultHandlerFn>(rt::kDefaultLibrary, rt::kOrdDefaultHandler);
    if (!handler) return isis::kLibraryLoadFailed;
    return handler(data, msg, p1, p2);
}

std::string KitTranslate(const char* text) {
    if (!text) return std::string();
    static auto length = Bind<rt::LocalizeLengthFn>(rt::kKitRuntimeLibrary, rt::kOrdLocalizeLength);
    static auto localize = Bind<rt::LocalizeTextFn>(rt::kKitRuntimeLibrary, rt::kOrdLocalizeText);
    if (!length || !localize) return text;
    const int32_t n = length(text);
    if (n <= 0) return text;
    std::vector<wchar_t> wide(n + 1, L'\0');
    if (localize(text, wide.data(), n + 1) != 0) return text;
    // The length -1 makes the count include the terminator: "abc" gives 4, and the resize below
    // brings the string back to 3.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string out(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, out.data(), bytes, nullptr, nullptr);
    out.resize(bytes - 1);
    return out;
}

std::string KitCopyrightText() {
    constexpr char kCopyrightSign = static_cast<char>(169);  // in the ANSI code page
    return KitTranslate("Copyright") + ' ' + kCopyrightSign;
}

uint16_t KitGetLanguage() {
    static auto get = Bind<rt::GetLanguageFn>(rt::kKitRuntimeLibrary, rt::kOrdGetLanguage);
    return get ? get() : rt::kLanguageEnglish;
}

int32_t KitSetLanguage(uint16_t language) {
    static auto set = Bind<rt::SetLanguageFn>(rt::kKitRuntimeLibrary, rt::kOrdSetLanguage);
    return set ? set(language) : isis::kLibraryLoadFailed;
}

bool KitRuntimeValue(uint32_t data, int32_t* value) {
    static auto get = Bind<rt::RuntimeValueFn>(rt::kKitRuntimeLibrary, rt::kOrdRuntimeValue);
    // A null value is refused before the runtime is called.
    if (!get || !value) return false;
    return get(data, value) == 0;
}

}  // namespace orv::kit
