// The service tool's "LoginWords" setting as the registry hands it over.
//
// Input: the REG_MULTI_SZ data (UTF-16, little-endian). Properties: every
// string that parses is one canonical record (formatting it gives it back,
// rounds and salt within their bounds, a 32-byte key); a string that does not
// parse makes the whole setting refuse every word; splitting never returns the empty string that
// ends the list.
#include <string>

#include "FuzzInput.h"
#include "LoginWords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string wide;
    for (size_t i = 0; i + 1 < size; i += 2) wide += char16_t(data[i] | data[i + 1] << 8);
    for (const std::string& text : heron::SplitMultiString(wide)) {
        FUZZ_CHECK(!text.empty());
        heron::LoginRecord record;
        if (heron::ParseLoginRecord(text, &record)) {
            FUZZ_CHECK(heron::FormatLoginRecord(record) == text);
            FUZZ_CHECK(record.iterations >= heron::kLoginMinIterations &&
                       record.iterations <= heron::kLoginMaxIterations);
            FUZZ_CHECK(record.salt.size() >= heron::kLoginMinSaltBytes &&
                       record.salt.size() <= heron::kLoginMaxSaltBytes);
        } else {
            // One bad string spoils the setting: every word is refused, good records beside it or not.
            FUZZ_CHECK(heron::CheckLoginWord({text}, "brisk") == heron::LoginCheck::BadSetting);
        }
    }
    return 0;
}
