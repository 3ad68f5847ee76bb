/*
 * Turns error codes into readable sentences. A Win32 code is mapped to a file cause, and the cause
 * selects a pattern in which the byte \x01 marks the place of the file's name, filled in later by
 * FillFileName. HRESULTs take a separate path, where a range test decides between a dispatch
 * number and a hexadecimal value.
 */
#include "ErrorTexts.h"

#include <cstdio>

namespace mfc::core {

// Several codes share a cause, so the mapping cannot be reversed: 21, 23, 29 and 30 all give
// kHardIO.
int FileCauseOfOsError(uint32_t osError) {
    switch (osError) {
    case 0: return kNone;
    case 2: return kFileNotFound;       // ERROR_FILE_NOT_FOUND
    case 3: return kBadPath;            // ERROR_PATH_NOT_FOUND
    case 4: return kTooManyOpenFiles;   // ERROR_TOO_MANY_OPEN_FILES
    case 5: return kAccessDenied;       // ERROR_ACCESS_DENIED
    case 6: return kInvalidFile;        // ERROR_INVALID_HANDLE
    case 15: return kBadPath;           // ERROR_INVALID_DRIVE
    case 16: return kRemoveCurrentDir;  // ERROR_CURRENT_DIRECTORY
    case 18: return kDirectoryFull;     // ERROR_NO_MORE_FILES
    case 19: return kAccessDenied;      // ERROR_WRITE_PROTECT
    case 21: return kHardIO;            // ERROR_NOT_READY
    case 23: return kHardIO;            // ERROR_CRC
    case 25: return kBadSeek;           // ERROR_SEEK
    case 29: return kHardIO;            // ERROR_WRITE_FAULT
    case 30: return kHardIO;            // ERROR_READ_FAULT
    case 32: return kSharingViolation;  // ERROR_SHARING_VIOLATION
    case 33: return kLockViolation;     // ERROR_LOCK_VIOLATION
    case 38: return kEndOfFile;         // ERROR_HANDLE_EOF
    case 39: return kDiskFull;          // ERROR_HANDLE_DISK_FULL
    case 80: return kAccessDenied;      // ERROR_FILE_EXISTS
    case 82: return kDirectoryFull;     // ERROR_CANNOT_MAKE
    case 112: return kDiskFull;         // ERROR_DISK_FULL
    case 123: return kBadPath;          // ERROR_INVALID_NAME
    case 131: return kBadSeek;          // ERROR_NEGATIVE_SEEK
    case 161: return kBadPath;          // ERROR_BAD_PATHNAME
    case 183: return kAccessDenied;     // ERROR_ALREADY_EXISTS
    case 206: return kBadPath;          // ERROR_FILENAME_EXCED_RANGE
    // An unlisted code ends here and not at kNone, so it is not reported as the absence of an
    // error.
    default: return kGenericException;
    }
}

// A hex escape takes in every hex digit that follows it, so \x01 needs a character such as a space
// or a period behind it. A mark at index 0 lets FillFileName begin with a capital.
std::string FileErrorPattern(int cause) {
    switch (cause) {
    case kNone: return "No error occurred with \x01.";
    case kFileNotFound: return "\x01 was not found.";
    case kBadPath: return "The path of \x01 is not valid.";
    case kTooManyOpenFiles: return "\x01 could not be opened: too many files are open.";
    case kAccessDenied: return "Access to \x01 was denied.";
    case kInvalidFile: return "\x01 was used through an invalid handle.";
    // Without a mark, this pattern passes through FillFileName unchanged and the name is not
    // shown.
    case kRemoveCurrentDir: return "The current folder cannot be removed.";
    case kDirectoryFull: return "The folder is full: \x01 could not be made.";
    case kBadSeek: return "A position could not be set in \x01.";
    case kHardIO: return "A hardware error occurred with \x01.";
    case kSharingViolation: return "\x01 is in use by another program.";
    case kLockViolation: return "Part of \x01 is locked by another program.";
    case kDiskFull: return "The disk is full: \x01 could not be written.";
    case kEndOfFile: return "The end of \x01 came before the data.";
    default: return "An unexpected error occurred with \x01.";
    }
}

uint16_t ComErrorWCode(uint32_t hr) {
    // 0x80040200 gives 512 and 0x800401FF gives 0. No code in the range has a low word of 0, so 0
    // can stand for "outside it".
    return hr >= 0x80040200u && hr <= 0x8004FFFFu ? uint16_t(hr & 0xFFFFu) : 0;
}

std::string ComErrorFallback(uint32_t hr) {
    // The longer form takes 24 characters and its terminator.
    char text[48];
    if (const uint16_t code = ComErrorWCode(hr)) {
        std::snprintf(text, sizeof text, "Dispatch error #%u", unsigned(code));
    } else {
        std::snprintf(text, sizeof text, "Unknown error 0x%08X", unsigned(hr));
    }
    return text;
}

}  // namespace mfc::core
