/*
 * Applies the preference store's text and size rules in functions that share no state. Text in raw
 * buffers is scanned within the given size, so a missing terminator does not carry a read past the
 * end.
 */
#include "PreferenceRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orv::ui {

bool IsInvalidPreferenceName(const std::string& name) {
    return name.empty() || name.find_first_of("\\[]=") != std::string::npos;
}

std::vector<std::string> SplitSectionNames(const char* buffer, size_t size) {
    std::vector<std::string> names;
    if (buffer == nullptr) return names;
    size_t at = 0;
    while (at < size && buffer[at] != '\0') {
        const void* end = std::memchr(buffer + at, '\0', size - at);
        // Without a terminator the rest of the buffer is the name, and the advance below then
        // passes `size` and ends the loop.
        const size_t length = end ? static_cast<const char*>(end) - (buffer + at) : size - at;
        names.emplace_back(buffer + at, length);
        at += length + 1;
    }
    return names;
}

uint32_t SectionBufferBytes(int64_t maxNameChars, int64_t maxEntries) {
    // Each factor is kept below the cap first, so the product cannot wrap.
    const int64_t cap = kMaxSectionBufferBytes;
    const int64_t chars = std::min<int64_t>(std::max<int64_t>(maxNameChars, 0), cap);
    const int64_t entries = std::min<int64_t>(std::max<int64_t>(maxEntries, 0), cap);
    // 31 characters and 10 entries give 32 × 10 × 2 + 1 = 641 bytes.
    const int64_t bytes = (chars + 1) * entries * 2 + 1;
    return static_cast<uint32_t>(std::min(bytes, cap));
}

std::string DriverVersionFrom(const char* text, size_t size) {
    if (text == nullptr || size == 0) return std::string();
    const void* end = std::memchr(text, '\0', size);
    const std::string whole(text, end ? static_cast<const char*>(end) - text : size);
    static const std::string key = "driver version ";
    std::string lower = whole;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t at = lower.find(key);
    // Lowering maps byte to byte, so a position in `lower` also fits `whole`, which supplies the
    // version in its own case.
    return at == std::string::npos ? whole : whole.substr(at + key.size());
}

std::string WithName(const std::string& text, const std::string& name) {
    const size_t at = text.find("%s");
    if (at == std::string::npos) return text;
    return text.substr(0, at) + name + text.substr(at + 2);
}

bool BackupCopyPath(const std::string& chosen, std::string* path) {
    const size_t slash = chosen.find_last_of("\\/:");
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    // The search starts at the file name so that a dot in a folder does not count: `C:\a.b\copy`
    // becomes `C:\a.b\copy.dat`.
    const bool hasExtension = chosen.find('.', name) != std::string::npos;
    std::string result = hasExtension ? chosen : chosen + ".dat";
    if (chosen.empty() || result.size() > kMaxCopyPathChars) return false;
    if (path) *path = std::move(result);
    return true;
}

}  // namespace orv::ui
