// Our own texts of the class library's errors: a file exception's cause with
// the file's name, the cause of a Win32 error, and the text of an HRESULT the
// system has none for. Portable (the codes are plain numbers here).
#pragma once

#include <cstdint>
#include <string>

namespace mfc::core {

// CFileException's causes, in its order.
enum FileCause : int {
    kNone,
    kGenericException,
    kFileNotFound,
    kBadPath,
    kTooManyOpenFiles,
    kAccessDenied,
    kInvalidFile,
    kRemoveCurrentDir,
    kDirectoryFull,
    kBadSeek,
    kHardIO,
    kSharingViolation,
    kLockViolation,
    kDiskFull,
    kEndOfFile,
};

// The cause of a Win32 error code (kGenericException for the rest).
int FileCauseOfOsError(uint32_t osError);

// The text of `cause` naming `fileName` in quotes ("the file" without a name),
// with a parameter placeholder so both text builds share one table: the
// result holds "\x01" where the name goes. Use FillFileName.
std::string FileErrorPattern(int cause);

// The pattern with the name put in (quoted), or "the file"/"The file".
template <typename String>
String FillFileName(const std::string& pattern, const String& fileName) {
    using CharT = typename String::value_type;
    String out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '\x01') {
            out += CharT(static_cast<unsigned char>(pattern[i]));
            continue;
        }
        if (fileName.empty()) {
            const char* generic = i == 0 ? "The file" : "the file";
            for (const char* c = generic; *c; ++c) out += CharT(*c);
        } else {
            out += CharT('"');
            out += fileName;
            out += CharT('"');
        }
    }
    return out;
}

// An HRESULT without a system text: "Dispatch error #N" for a FACILITY_ITF
// code from 0x80040200 (N its low word), else "Unknown error 0x%08X".
std::string ComErrorFallback(uint32_t hr);
// The low word of a FACILITY_ITF failure from 0x80040200 on, else 0.
uint16_t ComErrorWCode(uint32_t hr);

}  // namespace mfc::core
