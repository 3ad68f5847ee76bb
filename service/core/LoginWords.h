// The accepted login words of the service tool, kept as salted PBKDF2-SHA-256
// records of the lower-cased words, never as the words:
//     pbkdf2-sha256$<iterations>$<salt, hex>$<key, 64 hex digits>
// One record a string of the REG_MULTI_SZ setting "LoginWords".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Sha256.h"

namespace heron {

constexpr const char* kLoginRecordTag = "pbkdf2-sha256";
constexpr uint32_t kLoginMinIterations = 1000;      // below this a record is too weak to take
constexpr uint32_t kLoginMaxIterations = 10000000;  // above this one check would hang the tool
constexpr uint32_t kLoginDefaultIterations = 20000;
constexpr size_t kLoginMinSaltBytes = 8;
constexpr size_t kLoginMaxSaltBytes = 64;
constexpr size_t kLoginKeyBytes = 32;

struct LoginRecord {
    uint32_t iterations = 0;
    std::vector<uint8_t> salt;
    Sha256Digest key{};
};

// False for anything that is not exactly one well-formed record.
bool ParseLoginRecord(const std::string& text, LoginRecord* record);
std::string FormatLoginRecord(const LoginRecord& record);

// ASCII letters to lower case; every other byte (UTF-8 sequences too) unchanged.
void FoldAscii(std::string& word);

// A record of `word` (folded here) with the caller's salt.
LoginRecord MakeLoginRecord(const std::string& word, const std::vector<uint8_t>& salt,
                            uint32_t iterations = kLoginDefaultIterations);

enum class LoginCheck {
    Accepted,
    Refused,
    BadSetting,  // no record, or one that does not parse: every word is refused
};

// Checks `word` (UTF-8, as typed: folded here, nothing trimmed) against every
// record, whether or not an earlier one matched, comparing keys in constant time.
LoginCheck CheckLoginWord(const std::vector<std::string>& records, const std::string& word);

// The strings of a REG_MULTI_SZ value, as 8-bit text (records are ASCII): stops
// at the empty string that ends the list or at the end of the data.
std::vector<std::string> SplitMultiString(const std::u16string& data);

}  // namespace heron
