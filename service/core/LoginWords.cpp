/*
 * Checks a typed word against stored records of the form tag$iterations$salt$key, with salt and
 * key in lower-case hex. SplitMultiString cuts the registry text into records, ParseLoginRecord
 * validates them, and CheckLoginWord derives a key from the word with each record's own salt and
 * iterations and compares it with the stored one. MakeLoginRecord and FormatLoginRecord go the
 * other way. Both directions fold ASCII case first, so upper and lower case letters count as
 * equal.
 */
#include "LoginWords.h"

#include <cstring>

namespace heron {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // upper case is not a record's spelling
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* out) {
    if (text.empty() || text.size() % 2 != 0) return false;
    out->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out->push_back(uint8_t(high << 4 | low));
    }
    return true;
}

bool ParseIterations(const std::string& text, uint32_t* value) {
    // Eight digits reach at most 99999999, so n cannot overflow 32 bits.
    if (text.empty() || text.size() > 8 || text[0] == '0') return false;
    uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + uint32_t(c - '0');
    }
    if (n < kLoginMinIterations || n > kLoginMaxIterations) return false;
    *value = n;
    return true;
}

std::string Hex(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// Every byte is looked at whatever the earlier ones were.
bool SameKey(const Sha256Digest& a, const Sha256Digest& b) {
    uint8_t diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

Sha256Digest DeriveKey(const std::string& folded, const std::vector<uint8_t>& salt, uint32_t iterations) {
    Sha256Digest key;
    Pbkdf2Sha256(reinterpret_cast<const uint8_t*>(folded.data()), folded.size(), salt.data(), salt.size(),
                 iterations, key.data(), key.size());
    return key;
}

}  // namespace

bool ParseLoginRecord(const std::string& text, LoginRecord* record) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('$', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // A trailing $ yields an extra empty field, so such a record has five fields and is refused.
    if (fields.size() != 4 || fields[0] != kLoginRecordTag) return false;
    // Filled apart from the caller's record, which stays untouched when a field is refused.
    LoginRecord parsed;
    if (!ParseIterations(fields[1], &parsed.iterations)) return false;
    if (!ParseHex(fields[2], &parsed.salt) || parsed.salt.size() < kLoginMinSaltBytes ||
        parsed.salt.size() > kLoginMaxSaltBytes)
        return false;
    std::vector<uint8_t> key;
    if (!ParseHex(fields[3], &key) || key.size() != kLoginKeyBytes) return false;
    memcpy(parsed.key.data(), key.data(), kLoginKeyBytes);
    *record = parsed;
    return true;
}

std::string FormatLoginRecord(const LoginRecord& record) {
    return std::string(kLoginRecordTag) + "$" + std::to_string(record.iterations) + "$" +
           Hex(record.salt.data(), record.salt.size()) + "$" + Hex(record.key.data(), record.key.size());
}

// The bytes of multi-byte UTF-8 characters lie above 0x7F and pass unchanged: 'Q' becomes 'q', but
// accented letters keep their case.
void FoldAscii(std::string& word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

// Does not check its arguments against the limits: a salt size or iteration count outside them
// makes a record that ParseLoginRecord refuses.
LoginRecord MakeLoginRecord(const std::string& word, const std::vector<uint8_t>& salt, uint32_t iterations) {
    std::string folded = word;
    FoldAscii(folded);
    LoginRecord record;
    record.iterations = iterations;
    record.salt = salt;
    record.key = DeriveKey(folded, salt, iterations);
    WipeBytes(&folded[0], folded.size());
    return record;
}

LoginCheck CheckLoginWord(const std::vector<std::string>& records, const std::string& word) {
    // All records are parsed before a key is derived, so one malformed record refuses every word,
    // even one that matches another record.
    std::vector<LoginRecord> parsed(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        if (!ParseLoginRecord(records[i], &parsed[i])) return LoginCheck::BadSetting;
    if (parsed.empty()) return LoginCheck::BadSetting;

    std::string folded = word;
    FoldAscii(folded);
    bool matched = false;
    for (const LoginRecord& record : parsed) {
        Sha256Digest key = DeriveKey(folded, record.salt, record.iterations);
        // There is no early exit, so the time taken does not show which record matched.
        matched |= SameKey(key, record.key);
        WipeBytes(key.data(), key.size());
    }
    if (!folded.empty()) WipeBytes(&folded[0], folded.size());
    return matched ? LoginCheck::Accepted : LoginCheck::Refused;
}

std::vector<std::string> SplitMultiString(const std::u16string& data) {
    std::vector<std::string> strings;
    std::string current;
    bool wide = false;  // a character outside 8 bits spoils its string
    for (char16_t c : data) {
        if (c == 0) {
            // An empty string ends the list. Testing wide as well keeps a string made only of
            // non-ASCII characters from being taken for that end.
            if (current.empty() && !wide) break;
            // A spoiled string becomes a text with no $ in it, which ParseLoginRecord refuses, so
            // the whole setting is bad; dropping the string would hide the damage.
            strings.push_back(wide ? std::string("\x01") : current);
            current.clear();
            wide = false;
            continue;
        }
        if (c > 0x7F) wide = true;
        else current += char(c);
    }
    // Keeps a last string that lacks its closing null.
    if (!current.empty() || wide) strings.push_back(wide ? std::string("\x01") : current);
    return strings;
}

}  // namespace heron
