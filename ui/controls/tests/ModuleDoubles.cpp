#include "ModuleDoubles.h"

namespace orvtest {

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

}  // namespace

LoadedDouble::LoadedDouble(const char* name) {
    if (name) m_module = LoadLibraryA((ProgramFolder() + name).c_str());
}

LoadedDouble::~LoadedDouble() {
    if (m_module) FreeLibrary(m_module);
}

}  // namespace orvtest
