// qd1.dll: the driver kit's runtime: driver loading permission, the value the
// runtime keeps per driver, the driver language and text localisation.
// Translations come from "qd1lang.ini" beside this library: one section per
// language identifier (decimal), the English text as key. A dialog text
// "text~SECTION" without an entry shows as the text before "~", as a real
// table, which holds every dialog text, would show it.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleFolder.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;

namespace {
volatile LONG g_language = runtime::kLanguageEnglish;
volatile LONG g_allowAllCalls = 0;
constexpr DWORD kTranslationMax = 1024;  // characters of one translated text

std::string TranslationFile() { return FileBesideModule(ThisModule(), "qd1lang.ini"); }

// The translation in the current language, empty when there is none.
std::wstring Translation(const char* text) {
    if (!text || !*text) return std::wstring();
    const std::string section = std::to_string(g_language);
    std::vector<char> buffer(kTranslationMax);
    DWORD n = GetPrivateProfileStringA(section.c_str(), text, "", buffer.data(), kTranslationMax,
                                       TranslationFile().c_str());
    if (n == 0) {
        const char* tilde = std::strchr(text, '~');
        if (!tilde) return std::wstring();
        n = static_cast<DWORD>(tilde - text < static_cast<ptrdiff_t>(kTranslationMax) ? tilde - text
                                                                                       : kTranslationMax - 1);
        if (n == 0) return std::wstring();
        std::memcpy(buffer.data(), text, n);
        buffer[n] = '\0';
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, nullptr, 0);
    std::wstring out(wide > 0 ? wide : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, buffer.data(), -1, out.data(), wide);
    out.resize(wide > 0 ? wide - 1 : 0);
    return out;
}
}  // namespace

// By name: allow the runtime to load any driver module.
extern "C" int32_t ORV_STDCALL PixDrvLoadAllowAll() {
    InterlockedIncrement(&g_allowAllCalls);
    return kOk;
}

// By name, for tests: how often PixDrvLoadAllowAll was called in this process.
extern "C" int32_t ORV_STDCALL Qd1AllowAllCalls() { return g_allowAllCalls; }

// Ordinal 144.
extern "C" int32_t ORV_STDCALL Qd1RuntimeValue(uint32_t dataWord, int32_t* value) {
    auto* data = reinterpret_cast<PixDrvData*>(static_cast<uintptr_t>(dataWord));
    if (!data || data->size != sizeof(PixDrvData) || !value) return kBadArgument;
    *value = data->runtimeValue;
    return kOk;
}

// Ordinal 260.
extern "C" int32_t ORV_STDCALL Qd1SetLanguage(uint16_t language) {
    if (language == 0) return kBadArgument;
    InterlockedExchange(&g_language, language);
    return kOk;
}

// Ordinal 261.
extern "C" uint16_t ORV_STDCALL Qd1GetLanguage() { return static_cast<uint16_t>(g_language); }

// Ordinal 264: length of the translation in wide characters, 0 without one.
extern "C" int32_t ORV_STDCALL Qd1LocalizeLength(const char* text) {
    return static_cast<int32_t>(Translation(text).size());
}

// Ordinal 267: the translation, at most size wide characters with the terminator.
extern "C" int32_t ORV_STDCALL Qd1LocalizeText(const char* text, wchar_t* out, int32_t size) {
    if (!out || size <= 0) return kBadArgument;
    const std::wstring t = Translation(text);
    if (t.empty()) return kEmptyEntry;
    const size_t n = t.size() < static_cast<size_t>(size - 1) ? t.size() : static_cast<size_t>(size - 1);
    t.copy(out, n);
    out[n] = L'\0';
    return kOk;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
