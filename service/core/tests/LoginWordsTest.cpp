// Login records: parsing, the word check and the setting's strings. Expected
// keys come from an independent PBKDF2 (Python's hashlib).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoginWords.h"

namespace {

// "brisk", salt 00112233445566778899aabbccddeeff, 1000 rounds.
const std::string kBrisk =
    "pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$"
    "c3885f1b817c1b911413429e9b642e3decfa86bcff6501c50aa44996e2932748";

// `why` is printed when a case fails, since the records are too alike to tell apart.
struct RecordCase {
    const char* why;
    std::string text;
    bool valid;
};

// Most bad records differ from a good one in a single field, so a failure points at one rule. The
// limits are tried from both sides: 1000 and 10000000 rounds pass while 999 and 10000001 do not,
// and 16 salt digits (8 bytes) pass while 14 (7 bytes) do not. The key must have exactly 64
// digits; 62 and 66 are refused.
TEST(LoginRecord, ParsesOnlyWellFormedRecords) {
    const std::string key64(64, 'a');
    const RecordCase cases[] = {
        {"the record of brisk", kBrisk, true},
        {"smallest salt and rounds", "pbkdf2-sha256$1000$0011223344556677$" + key64, true},
        {"largest rounds", "pbkdf2-sha256$10000000$0011223344556677$" + key64, true},
        {"too few rounds", "pbkdf2-sha256$999$0011223344556677$" + key64, false},
        {"too many rounds", "pbkdf2-sha256$10000001$0011223344556677$" + key64, false},
        {"rounds with a leading zero", "pbkdf2-sha256$01000$0011223344556677$" + key64, false},
        {"rounds not a number", "pbkdf2-sha256$1e4$0011223344556677$" + key64, false},
        {"salt too short", "pbkdf2-sha256$1000$00112233445566$" + key64, false},
        {"salt of odd length", "pbkdf2-sha256$1000$00112233445566778$" + key64, false},
        {"salt in upper case", "pbkdf2-sha256$1000$00112233445566AA$" + key64, false},
        {"key too short", "pbkdf2-sha256$1000$0011223344556677$" + key64.substr(2), false},
        {"key too long", "pbkdf2-sha256$1000$0011223344556677$" + key64 + "00", false},
        {"another hash", "pbkdf2-sha1$1000$0011223344556677$" + key64, false},
        {"a field more", kBrisk + "$", false},
        {"a word in the clear", "brisk", false},
        {"empty", "", false},
    };
    for (const RecordCase& c : cases) {
        // A fresh record for each case, so nothing parsed earlier can carry over.
        heron::LoginRecord record;
        EXPECT_EQ(c.valid, heron::ParseLoginRecord(c.text, &record)) << c.why;
    }
}

// Parsing and formatting must be exact inverses for a valid record. The 32 salt digits become 16
// bytes and come back as the same lower-case text.
TEST(LoginRecord, FormatsWhatItParses) {
    heron::LoginRecord record;
    // ASSERT, since the checks below mean nothing on a record that did not parse.
    ASSERT_TRUE(heron::ParseLoginRecord(kBrisk, &record));
    EXPECT_EQ(1000u, record.iterations);
    EXPECT_EQ(16u, record.salt.size());
    EXPECT_EQ(kBrisk, heron::FormatLoginRecord(record));
}

// The whole record text is compared, so the tag, rounds, salt and key are all checked against a
// key computed elsewhere.
TEST(LoginRecord, MadeRecordMatchesIndependentKey) {
    std::vector<uint8_t> salt = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    // Made from the upper-case word: the record holds the lower-cased one.
    EXPECT_EQ(kBrisk, heron::FormatLoginRecord(heron::MakeLoginRecord("BRISK", salt, 1000)));
}

// The characters @, [, ` and { stand directly before and after the two letter ranges in ASCII, so
// a range check that is off by one would change them.
TEST(FoldAscii, FoldsOnlyAsciiLetters) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"BRISK", "brisk"}, {"Gravel", "gravel"}, {" BrIsK ", " brisk "}, {"@[`{Z", "@[`{z"},
        {"\xC3\x84" "A", "\xC3\x84" "a"},  // Ä stays, A folds
        {"", ""},
    };
    for (const auto& c : cases) {
        // FoldAscii works in place, so it gets a copy and c.in stays as typed for the failure
        // message.
        std::string word = c.in;
        heron::FoldAscii(word);
        EXPECT_EQ(c.out, word) << c.in;
    }
}

// Two records with different salts show that a match with either one is enough. Spaces are part of
// the word, and a prefix or both words joined match nothing.
TEST(CheckLoginWord, TableOfWords) {
    // This salt has 8 bytes, the shortest the parser takes, beside the 16 bytes of kBrisk.
    heron::LoginRecord gravel = heron::MakeLoginRecord("gravel", {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88},
                                                       1000);
    const std::vector<std::string> setting = {kBrisk, heron::FormatLoginRecord(gravel)};
    const struct {
        std::string word;
        heron::LoginCheck result;
    } cases[] = {
        {"brisk", heron::LoginCheck::Accepted},   {"BRISK", heron::LoginCheck::Accepted},
        {"Gravel", heron::LoginCheck::Accepted},  {"gravel", heron::LoginCheck::Accepted},
        {" brisk", heron::LoginCheck::Refused},   {"brisk ", heron::LoginCheck::Refused},
        {"", heron::LoginCheck::Refused},         {"bris", heron::LoginCheck::Refused},
        {"briskgravel", heron::LoginCheck::Refused},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, heron::CheckLoginWord(setting, c.word)) << "'" << c.word << "'";
}

// A good record comes first in the two damaged settings, so "brisk" would match it; the result
// must still be BadSetting, which shows that one bad record spoils the whole list. Cutting the
// last character leaves a key of 63 digits.
TEST(CheckLoginWord, BadSettingRefusesEveryWord) {
    const struct {
        const char* why;
        std::vector<std::string> setting;
    } cases[] = {
        {"no record", {}},
        {"a word in the clear beside a good record", {kBrisk, "gravel"}},
        {"a damaged record after a good one", {kBrisk, kBrisk.substr(0, kBrisk.size() - 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(heron::LoginCheck::BadSetting, heron::CheckLoginWord(c.setting, "brisk")) << c.why;
        EXPECT_EQ(heron::LoginCheck::BadSetting, heron::CheckLoginWord(c.setting, "gravel")) << c.why;
    }
}

// The lengths are given explicitly because the data holds zeros, at which a plain literal would
// end. In u"ab\0c\0\0" the 6 units are two strings, their terminators and the empty string that
// ends the list; with 4 units the data simply stops after "c", which still counts.
TEST(SplitMultiString, StringsOfTheSetting) {
    using Strings = std::vector<std::string>;
    const struct {
        const char* why;
        std::u16string data;
        Strings strings;
    } cases[] = {
        {"two and the end", std::u16string(u"ab\0c\0\0", 6), Strings{"ab", "c"}},
        {"no final terminator", std::u16string(u"ab\0c", 4), Strings{"ab", "c"}},
        {"empty list", std::u16string(u"\0", 1), Strings{}},
        {"nothing", std::u16string(), Strings{}},
        {"stops at the empty string", std::u16string(u"ab\0\0c\0", 6), Strings{"ab"}},
        // A character beyond ASCII cannot be part of a record: its string will not parse.
        {"wide character", std::u16string(u"a\u00e9\0", 3), Strings{"\x01"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.strings, heron::SplitMultiString(c.data)) << c.why;
}

}  // namespace
