/*
 * Turns each setting into one GetPrivateProfileIntA call with its own default, which comes back
 * when the path cannot be built or the key is absent.
 */
#include "PfsSettings.h"

#include <windows.h>

#include <string>

#include "ModuleFolder.h"

namespace orv::pfs {

namespace {

// 10224 / 1200 is 8.52 inches.
constexpr int32_t kDefaultMaxWidthMud = 10224;   // the glass's width, 1/1200 inch
// 16800 / 1200 is 14 inches.
constexpr int32_t kDefaultMaxLengthMud = 16800;  // the glass's length, 1/1200 inch

int32_t ReadInt(const char* key, int32_t def) {
    const std::string path = FileBesideModule(ThisModule(), "PFS.ini");
    // Without a path there is no file to ask, so the default stands in just as for an absent key.
    if (path.empty()) return def;
    return static_cast<int32_t>(GetPrivateProfileIntA("PFS", key, def, path.c_str()));
}

}  // namespace

int32_t ChangeResMode() { return ReadInt("change_res_mode", 0); }
int32_t ChangeAreaMode() { return ReadInt("change_area_mode", 0); }
int32_t RotateType() { return ReadInt("rotate_type", 0); }
int32_t SupportAutosizeArea() { return ReadInt("SupportAutosizeArea", 0); }
int32_t FlatbedMaxWidthMud() { return ReadInt("FLATBED_MAX_WIDTH_1200MUD", kDefaultMaxWidthMud); }
int32_t FlatbedMaxLengthMud() { return ReadInt("FLATBED_MAX_LENGTH_1200MUD", kDefaultMaxLengthMud); }

}  // namespace orv::pfs
