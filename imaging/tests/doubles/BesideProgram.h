// The scripted tools' files lie beside the tool itself.
#pragma once

#include <windows.h>

#include <string>

inline std::string BesideMe(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    folder.resize(folder.rfind('\\') + 1);
    return folder + name;
}
