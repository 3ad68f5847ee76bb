// What the user preference store needs without a window: the name rules,
// the section list of a profile read, the read buffer's size, the version in
// the driver's version text and a backup copy's path. Portable: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::ui {

// Empty, or holding "\", "[", "]" or "=": not a section name.
bool IsInvalidPreferenceName(const std::string& name);

// The names of a list of terminated texts ending in an empty one, read
// within `size` bytes (a last text cut by the end is kept as far as it goes).
std::vector<std::string> SplitSectionNames(const char* buffer, size_t size);

constexpr uint32_t kMaxSectionBufferBytes = 1u << 20;

// (longest name + 1) x most entries x 2 + 1 bytes: negative settings count
// as 0, the product is taken in 64 bits and capped at 1 MiB.
uint32_t SectionBufferBytes(int64_t maxNameChars, int64_t maxEntries);

// The version in the driver's version text (at most `size` bytes, terminated
// there): what follows "Driver Version " (found ignoring case), or the whole
// text without it.
std::string DriverVersionFrom(const char* text, size_t size);

// A message text with the first "%s" replaced by `name` (a translated text
// is never used as a printf format).
std::string WithName(const std::string& text, const std::string& name);

// The longest path a copy may have, in characters (a 260-character buffer).
constexpr size_t kMaxCopyPathChars = 259;

// A chosen backup path with ".dat" added when its file name has no
// extension; false when the result would not fit kMaxCopyPathChars.
bool BackupCopyPath(const std::string& chosen, std::string* path);

}  // namespace orv::ui
