/*
 * Finds a folder in the registry first and otherwise joins the program files folder of Windows
 * with a fixed subfolder for the kind.
 */
#include "InstallFolder.h"

#include <cstdio>

#include "Registry.h"

namespace orv::pxn {

namespace {
const char* MakerSubfolder(int kind) {
    switch (kind) {
    case kFolderInstall: return "\\Norvi Electronics\\";
    case kFolderSharedFiles: return "\\Norvi Electronics\\Shared Files\\";
    case kFolderHelp: return "\\Norvi Electronics\\Help\\";
    default: return nullptr;
    }
}
}  // namespace

int GetInstallFolder(char* buffer, DWORD size, int kind) {
    if (!buffer || size == 0) return ERROR_INVALID_PARAMETER;
    if (GetRegistryFolder(kind, buffer, size) == 0) {
        // CharPrev finds the last character of double-byte text too.
        const char* last = CharPrevA(buffer, buffer + lstrlenA(buffer));
        // The backslash needs a byte beside the terminator: nine characters in a buffer of 10 stay
        // as they are, in one of 11 they get it.
        if (*buffer && *last != '\\' && static_cast<DWORD>(lstrlenA(buffer)) + 1 < size) lstrcatA(buffer, "\\");
        return 0;
    }
    char programFiles[kPathChars] = "";
    DWORD bytes = sizeof programFiles;
    const int rc = ReadRegistryString(programFiles, kWindowsVersionKey, kProgramFilesDirValue, &bytes);
    if (rc != 0) return rc;
    const char* sub = MakerSubfolder(kind);
    // A kind without a subfolder is refused only here, after both registry reads.
    if (!sub) return ERROR_INVALID_PARAMETER;
    std::snprintf(buffer, size, "%s%s", programFiles, sub);
    return 0;
}

}  // namespace orv::pxn
