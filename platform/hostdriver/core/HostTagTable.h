// The host scanner's tag values: a fixed set of host tags (the ones the scan
// information and the core read from the feeder side) with the host's
// defaults, the host's lists and rules, and the settings lines ("tag=value")
// that seed them. The simulated host driver takes its tags and defaults from
// here and checks the settings' tag values with it. Values are kept per index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hostdriver {

enum class HostKind { Long, Rational, Text };

struct HostValue {
    HostKind kind = HostKind::Long;
    int32_t numerator = 0;
    int32_t denominator = 1;  // rationals only
    std::string text;         // texts only
};

// ISIS answers of the table (the same numbers the host driver would give).
constexpr int kHostOk = 0;
constexpr int kHostBadArgument = -4433;
constexpr int kHostNoSuchTag = -4502;
constexpr size_t kHostTextMax = 514;  // bytes of a text value with its terminator

class HostTagTable {
public:
    HostTagTable();  // every host tag at its default

    bool Knows(uint16_t tag) const;
    // The host's tag list as tag 0 reports it: the number of tags and the tag
    // at an index (ascending); false past the end.
    size_t TagCount() const;
    bool TagAt(size_t index, uint16_t* tag) const;
    // PIX_TAG_GET_LENGTH of a tag: how many values it holds (its highest
    // index set, plus one), as a multi-valued tag such as the barcode types
    // (1692) is read value by value.
    int ValueCount(uint16_t tag, int32_t* count) const;
    // The ISIS type of a tag (2 text, 4 number, 5 rational); false when unknown.
    bool TypeOf(uint16_t tag, uint16_t* type) const;
    // A value from the settings file: "N" for a number, "N/D" for a rational
    // (a number counts as N/1), any text for a text tag. False when the tag
    // is unknown or the text is no value of the tag's kind.
    bool Seed(uint16_t tag, uint16_t index, const std::string& text);
    // A settings file line's key: "N" or "N[I]" (I the index).
    static bool ParseKey(const std::string& key, uint16_t* tag, uint16_t* index);
    // A settings line "N=value" or "N[I]=value": its key and the value's text
    // (a text value keeps its spaces). False without '=' or with a bad key.
    static bool ParseLine(const std::string& line, uint16_t* tag, uint16_t* index, std::string* value);
    // The lines of a settings text: split at ';' and line ends, trimmed,
    // empty ones left out.
    static std::vector<std::string> SettingLines(const std::string& text);
    // Every value as a settings file line's key and text, which Seed takes back.
    std::vector<std::pair<std::string, std::string>> Lines() const;

    // The tag messages. A number read from a rational is its quotient; a
    // text tag refuses number reads and writes (-4433) and a number tag text
    // ones. Text reads copy at most `size` bytes with the terminator
    // (size 0: kHostTextMax). The host's own rules: a page size (1294) must
    // be one it lists and sets the area (256, 257 at the current resolution,
    // 286 and 287 to 0); setting the X resolution (282) sets Y (283) too.
    int GetLong(uint16_t tag, uint16_t index, int32_t* out) const;
    int GetRational(uint16_t tag, uint16_t index, int32_t* numerator, int32_t* denominator) const;
    int GetText(uint16_t tag, char* out, size_t size) const;
    int SetLong(uint16_t tag, uint16_t index, int32_t value);
    int SetRational(uint16_t tag, uint16_t index, int32_t numerator, int32_t denominator);
    int SetText(uint16_t tag, const char* text);
    // PIX_CHOICE_GET_LONG of the area tags (256, 257, 286, 287): the range's
    // low (0xFFFF), high (0xFFFE) and step (0xFFFD); high is the host's
    // largest page at the current resolution. Other tags: -4502 when
    // unknown, else -4433 (the host lists no choices for them).
    static constexpr uint16_t kLimitLow = 0xFFFF, kLimitHigh = 0xFFFE, kLimitStep = 0xFFFD;
    int AreaLimit(uint16_t tag, uint16_t selector, int32_t* out) const;
    // The listed choices: the page sizes of 1294 (texts; a length counts the
    // terminator) and the resolutions of 282 and 283 (rationals). Unknown
    // tags -4502; a tag without a list, a bad index or a null answer -4433.
    int ChoiceCount(uint16_t tag, int32_t* count) const;
    int ChoiceTextLength(uint16_t tag, uint16_t index, int32_t* length) const;
    int ChoiceText(uint16_t tag, uint16_t index, char* out, size_t size) const;
    int ChoiceRational(uint16_t tag, uint16_t index, int32_t* numerator, int32_t* denominator) const;
    // The host's defaults (the values before any seed or set), as the reads.
    int GetDefaultLong(uint16_t tag, int32_t* out) const;
    int GetDefaultRational(uint16_t tag, int32_t* numerator, int32_t* denominator) const;
    int GetDefaultTextLength(uint16_t tag, int32_t* length) const;
    int GetDefaultText(uint16_t tag, char* out, size_t size) const;

private:
    const HostValue* Find(uint16_t tag, uint16_t index) const;  // the index's value, else index 0's
    HostValue* Slot(uint16_t tag, uint16_t index);              // null for an unknown tag

    const HostValue* Default(uint16_t tag) const;

    std::map<std::pair<uint16_t, uint16_t>, HostValue> m_values;
    std::map<std::pair<uint16_t, uint16_t>, HostValue> m_defaults;
};

}  // namespace hostdriver
