// Glassbed's own folder (the PLT470 folder when installed) and the files it
// finds there: robin.dll, Retouch.dll, Almanac.dll and PFS.ini.
#pragma once

#include <windows.h>

#include <string>

namespace glassbed {

// The module this code is linked into.
HMODULE GlassbedModule();

// `fileName` in Glassbed's folder; empty when the folder cannot be read.
std::string GlassbedPath(const char* fileName);

// The same into a holder's 260-character path buffer; returns the buffer.
const char* GlassbedPathInto(char* buffer, const char* fileName);

// "PFS.ini" in Glassbed's folder, section [PFS]; the path is built once and kept.
// The folder's one PFS.ini, shared with the ISIS core.
const char* PfsIniPath();
int PfsInt(const char* key, int defaultValue);

}  // namespace glassbed
