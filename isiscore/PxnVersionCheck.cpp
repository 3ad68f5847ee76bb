/*
 * Compares the version resource of the loaded driver module with the one version text expected for
 * it. IsUnknownPxn picks the module and the text, and ReadProductVersion reads the file behind the
 * module handle; any failure there comes back as an empty string, which matches neither expected
 * text and so counts as unknown.
 */
#include "PxnVersionCheck.h"

#include <cstdio>
#include <vector>

#include "InfoLog.h"
#include "ProcessProbes.h"

namespace orv::core {

namespace {
constexpr size_t kVersionChars = 64;
constexpr const char* kThisDriver = "PLT470.pxn";
constexpr const char* kThisDriverVersion = "1, 0, 11204, 24001";
constexpr const char* kEarlierDriver = "XB360.pxn";
constexpr const char* kEarlierDriverVersion = "1, 3, 11207, 13001";
}  // namespace

std::string ReadProductVersion(HMODULE module) {
    char path[MAX_PATH] = {};
    if (module == nullptr || GetModuleFileNameA(module, path, MAX_PATH) == 0) return std::string();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return std::string();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoA(path, 0, size, data.data())) return std::string();
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        return std::string();
    }
    // For language 0x0409 and code page 0x04b0 the query is
    // \StringFileInfo\040904b0\ProductVersion, 39 characters.
    char query[64];
    snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\ProductVersion", translation->language,
             translation->codePage);
    char* text = nullptr;
    if (!VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&text), &length) || text == nullptr) {
        return std::string();
    }
    std::string version(text);
    // Keeps at most 63 characters, one place being counted for a terminator.
    return version.substr(0, kVersionChars - 1);
}

bool IsUnknownPxn() {
    LogTrace("IsUnknownPxn() start");
    bool earlier = IsEarlierUnitLoaded();
    const char* name = earlier ? kEarlierDriver : kThisDriver;
    const char* expected = earlier ? kEarlierDriverVersion : kThisDriverVersion;
    // If only xb360.ds is loaded, the earlier name is chosen but its handle is null, so the answer
    // is true.
    std::string version = ReadProductVersion(GetModuleHandleA(name));
    LogTrace("filename is %s", name);
    LogTrace("version is %s", version.c_str());
    // An exact text comparison: spaces and commas count.
    bool unknown = version != expected;
    LogTrace("IsUnknownPxn() end %s", unknown ? "true" : "false");
    return unknown;
}

}  // namespace orv::core
