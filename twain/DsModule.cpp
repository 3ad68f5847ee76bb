/*
 * Works out the data source's paths from its own file name, reads its settings and loads the
 * library it wraps. BaseName and InstallFolder form ProductFolder, which leads to PFS.ini and the
 * wrapped library. Each name is computed once, at first use, so Module().instance must be set
 * before that.
 */
#include "DsModule.h"

#include "InstallFolder.h"

namespace orv::ds {

namespace {

std::string ComputeBaseName() {
    char path[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(Module().instance, path, MAX_PATH);
    // A return equal to the buffer size means the path was cut, so it is refused.
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string name(path, n);
    // A path ending in \PLT470.ds is cut to PLT470.ds, then to PLT470.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::string ComputeInstallFolder() {
    char folder[MAX_PATH] = "";
    if (pxn::GetInstallFolder(folder, MAX_PATH, 0) != 0) return std::string();
    return folder;
}

}  // namespace

DsModule& Module() {
    static DsModule module;
    return module;
}

const std::string& BaseName() {
    static const std::string name = ComputeBaseName();
    return name;
}

const std::string& InstallFolder() {
    static const std::string folder = ComputeInstallFolder();
    return folder;
}

const std::string& ProductFolder() {
    // No separator is added between the two, so the install folder has to end in one.
    static const std::string folder = InstallFolder() + BaseName() + "\\";
    return folder;
}

const std::string& PfsIniPath() {
    static const std::string path = ProductFolder() + "PFS.ini";
    return path;
}

int PfsInt(const char* key, int fallback) {
    return static_cast<int>(GetPrivateProfileIntA(kPfsSection, key, fallback, PfsIniPath().c_str()));
}

std::string PfsString(const char* key, size_t maxChars) {
    std::string text(maxChars + 1, '\0');
    const DWORD n = GetPrivateProfileStringA(kPfsSection, key, "", text.data(), static_cast<DWORD>(text.size()),
                                             PfsIniPath().c_str());
    // The count leaves out the terminator, and a longer value is cut to maxChars.
    text.resize(n);
    return text;
}

bool LoadWrapped() {
    DsModule& m = Module();
    const std::string path = ProductFolder() + BaseName() + ".ds.org";
    m.wrapped = LoadLibraryA(path.c_str());
    if (!m.wrapped) return false;
    m.entry = reinterpret_cast<DsEntryProc>(reinterpret_cast<void*>(GetProcAddress(m.wrapped, "DS_Entry")));
    if (!m.entry) {
        // A library without the entry point is released at once, so wrapped and entry are either
        // both set or both null.
        FreeWrapped();
        return false;
    }
    return true;
}

void FreeWrapped() {
    DsModule& m = Module();
    // Cleared before the library goes, so that CallWrapped fails instead of jumping into unloaded
    // code.
    m.entry = nullptr;
    if (m.wrapped) FreeLibrary(m.wrapped);
    m.wrapped = nullptr;
}

TW_UINT16 CallWrapped(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    const DsEntryProc entry = Module().entry;
    if (!entry) return TWRC_FAILURE;
    return entry(origin, group, dat, msg, data);
}

}  // namespace orv::ds
