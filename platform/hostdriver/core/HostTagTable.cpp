/*
 * Keeps the host scanner's tag values in a map ordered by tag and index, filled from a constant
 * table, with a second copy held as the defaults. Reads go through Find, which falls back to index
 * 0, and writes through Slot, which creates an index on its first use. Seed parses settings text
 * and then uses the same setters as the tag messages, so the same rules apply to both. The order
 * of sets matters: 282 overwrites 283, and 1294 computes the area from the resolutions held at
 * that moment.
 */
#include "HostTagTable.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hostdriver {

namespace {
// One row of defaults. Number rows carry a null text, which the constructor turns into an empty
// string.
struct HostTagDef {
    uint16_t tag;
    HostKind kind;
    int32_t value;  // long, or rational numerator over 1
    const char* text;
};

// The host driver's defaults: an uncompressed black-and-white A4 page at
// 300 dpi, every processing option off.
const HostTagDef kHostTags[] = {
    {256, HostKind::Long, 2480, nullptr},     // image width
    {257, HostKind::Long, 3508, nullptr},     // image length
    {258, HostKind::Long, 1, nullptr},        // bits per sample
    {259, HostKind::Long, 1, nullptr},        // compression: 1 none, 6 JPEG
    {276, HostKind::Long, 0, nullptr},        // data orientation
    {277, HostKind::Long, 1, nullptr},        // samples per pixel
    {282, HostKind::Rational, 300, nullptr},  // x resolution
    {283, HostKind::Rational, 300, nullptr},  // y resolution
    {286, HostKind::Long, 0, nullptr},        // x position
    {287, HostKind::Long, 0, nullptr},        // y position
    {296, HostKind::Long, 2, nullptr},        // units
    {1280, HostKind::Text, 0, "None"},        // dither
    {1281, HostKind::Long, 128, nullptr},     // contrast
    {1282, HostKind::Long, 128, nullptr},     // brightness
    {1293, HostKind::Long, 0, nullptr},       // scan ahead
    {1294, HostKind::Text, 0, "A4"},          // page size (sets the area)
    {1295, HostKind::Long, 0, nullptr},       // custom gamma
    {1384, HostKind::Long, 0, nullptr},       // gamma tables (256 values each)
    {1385, HostKind::Long, 0, nullptr},
    {1386, HostKind::Long, 0, nullptr},
    {1387, HostKind::Long, 0, nullptr},
    {1403, HostKind::Long, 0, nullptr},       // auto size
    {1410, HostKind::Long, 0, nullptr},       // drop out
    {1447, HostKind::Long, 0, nullptr},       // detect job separator
    {1538, HostKind::Text, 0, "A4"},          // default page size
    {1690, HostKind::Long, 1, nullptr},       // window
    {1691, HostKind::Long, 0, nullptr},       // barcode
    {1692, HostKind::Long, 0, nullptr},       // barcode types
    {1695, HostKind::Long, 1, nullptr},       // barcode count
    {1746, HostKind::Long, 0, nullptr},       // barcode orientations
    {1752, HostKind::Long, 0, nullptr},       // barcode search area
    {1753, HostKind::Long, 0, nullptr},
    {1818, HostKind::Long, 0, nullptr},       // button bits
    {1821, HostKind::Long, 0, nullptr},       // remove border
    {1823, HostKind::Long, 0, nullptr},       // enhance colour
    {1840, HostKind::Long, 0, nullptr},       // automatic orientation
    {1847, HostKind::Long, 0, nullptr},       // total counter
    {1848, HostKind::Long, 0, nullptr},       // text enhance mode
    {1850, HostKind::Long, 128, nullptr},     // text enhance brightness
    {1891, HostKind::Long, 0, nullptr},       // delete hole
    {1902, HostKind::Long, 128, nullptr},     // text enhance contrast
    {1918, HostKind::Long, 0, nullptr},       // erase back page
    {1919, HostKind::Long, 1, nullptr},       // ... its level
    {1921, HostKind::Long, 0, nullptr},       // page type parameters
    {1922, HostKind::Long, 0, nullptr},
    {1934, HostKind::Long, 0, nullptr},
    {1941, HostKind::Text, 0, ""},            // firmware text
    {1958, HostKind::Long, 0, nullptr},       // remove lamp
    {1964, HostKind::Long, 0, nullptr},       // automatic resolution
    {1966, HostKind::Long, 0, nullptr},
    {1967, HostKind::Long, 0, nullptr},       // second page type parameters
    {1968, HostKind::Long, 0, nullptr},
    {1981, HostKind::Long, 0, nullptr},       // background smoothing
    {1982, HostKind::Long, 0, nullptr},       // binary filter level
    {1991, HostKind::Long, 0, nullptr},       // deskew, second method
    {2176, HostKind::Long, 0, nullptr},       // cancel question: none
    {4176, HostKind::Long, 0, nullptr},       // deskew
    {4189, HostKind::Long, 0, nullptr},       // reduce moire
    {4193, HostKind::Long, 0, nullptr},       // manual feed
    {4880, HostKind::Long, 0, nullptr},       // text enhance
    {4992, HostKind::Long, 75, nullptr},      // JPEG quality
    {5141, HostKind::Long, 0, nullptr},       // edge emphasis
    {5142, HostKind::Long, 0, nullptr},       // ... its level
    {5144, HostKind::Long, 0, nullptr},       // dot erase
    {5145, HostKind::Long, 0, nullptr},       // notch erase
    {5316, HostKind::Long, 0, nullptr},       // margin
    {5338, HostKind::Long, 0, nullptr},       // barcode search area on
    {5339, HostKind::Long, 0, nullptr},
    {5340, HostKind::Long, 0, nullptr},
    {5343, HostKind::Long, 0, nullptr},       // barcode options
    {5344, HostKind::Long, 0, nullptr},
    {5346, HostKind::Long, 0, nullptr},
    {5347, HostKind::Long, 0, nullptr},
    {5348, HostKind::Long, 0, nullptr},
    {5349, HostKind::Long, 0, nullptr},
    {5352, HostKind::Long, 0, nullptr},
    {5353, HostKind::Long, 0, nullptr},
    {5354, HostKind::Long, 0, nullptr},
    {5355, HostKind::Long, 0, nullptr},
    {5357, HostKind::Long, 0, nullptr},
    {5358, HostKind::Long, 0, nullptr},
    {5359, HostKind::Long, 0, nullptr},
    {5363, HostKind::Long, 0, nullptr},       // TWAIN scan mode
    {5365, HostKind::Long, 0, nullptr},
    {5366, HostKind::Long, 0, nullptr},
    {5792, HostKind::Long, 0, nullptr},       // detect page type
    {5927, HostKind::Text, 0, ""},            // serial number
};

// Takes the text only when all of it is a decimal number from min to max; on failure *out keeps
// its value. Callers trim beforehand where trailing blanks are allowed, since a blank after the
// digits fails the end check.
bool ParseNumber(const std::string& text, long min, long max, int32_t* out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // *end is the first character not used: "12x" stops at the x and is refused.
    if (errno || *end || v < min || v > max) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Strips spaces and tabs only; a text of nothing else becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The host's page sizes, in 1/1200 inch (A4 and A5 to the whole 1/300 inch,
// so that 300 dpi gives 2480 x 3508). The last is the largest.
struct HostPage {
    const char* name;
    int64_t width, length;
};
constexpr int64_t kPageUnit = 1200;
// The position in this list is the choice index that ChoiceText takes, and Largest reads the last
// row by position without comparing sizes. A new size therefore belongs before the last row, and
// inserting one shifts the indexes after it.
const HostPage kPages[] = {
    {"Letter", 10200, 13200}, {"Legal", 10200, 16800}, {"A4", 9920, 14032},
    {"A5", 6992, 9920},       {"Scanner's Maximum", 10200, 16800},
};
constexpr size_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);
const HostPage& Largest() { return kPages[kPageCount - 1]; }

// The match is exact and case-sensitive: "A4" is found, "a4" gives null.
const HostPage* FindPage(const char* name) {
    for (const HostPage& page : kPages)
        if (std::strcmp(page.name, name) == 0) return &page;
    return nullptr;
}

// The host's resolutions (dpi), which differ from the flatbed's (500, no
// 240); the default is 300.
constexpr int32_t kResolutions[] = {100, 150, 200, 300, 400, 500, 600};
constexpr size_t kResolutionCount = sizeof(kResolutions) / sizeof(kResolutions[0]);

bool IsResolution(uint16_t tag) { return tag == 282 || tag == 283; }

// A side of 1/1200 inch in pixels at n/d dpi, the rest dropped; 0 for an
// unusable resolution.
int32_t SideAt(int64_t side, int32_t n, int32_t d) {
    if (n <= 0 || d <= 0) return 0;
    // The product is taken in 64 bits, since a side times a large numerator passes 32 bits. A5's
    // width at 200/1 dpi is 6992 * 200 / 1200 = 1165.33, which gives 1165.
    const int64_t pixels = side * n / (kPageUnit * d);
    return pixels > INT32_MAX ? INT32_MAX : static_cast<int32_t>(pixels);
}

// Copies a text out for the text reads, cut to size - 1 characters and always terminated; a cut
// text still answers kHostOk. Size 0 stands for kHostTextMax, so such a caller must supply a
// buffer of that many bytes.
int CopyText(const std::string& text, char* out, size_t size) {
    if (!out) return kHostBadArgument;
    if (size == 0 || size > kHostTextMax) size = kHostTextMax;
    std::snprintf(out, size, "%s", text.c_str());
    return kHostOk;
}

// Whole part of a fraction, rounded toward zero: 601/2 gives 300. A zero denominator gives the
// numerator itself.
int32_t Quotient(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return numerator;
    // Widened because INT32_MIN / -1 is 2147483648, one more than an int32_t holds; the next line
    // caps it.
    const int64_t q = static_cast<int64_t>(numerator) / denominator;
    return q > INT32_MAX ? INT32_MAX : static_cast<int32_t>(q);
}
}  // namespace

// Each tag starts with a single value at index 0 and a denominator of 1. No method erases entries
// or adds tags later, so the index 0 entry stands for the tag's existence everywhere below.
HostTagTable::HostTagTable() {
    for (const HostTagDef& def : kHostTags) {
        HostValue v;
        v.kind = def.kind;
        v.numerator = def.value;
        v.text = def.text ? def.text : "";
        m_values[{def.tag, 0}] = v;
    }
    // Taken once, before any seed or set can run; nothing writes m_defaults afterwards.
    m_defaults = m_values;
}

bool HostTagTable::Knows(uint16_t tag) const { return m_values.count({tag, 0}) != 0; }

size_t HostTagTable::TagCount() const {
    size_t count = 0;
    // Only index 0 entries count, so a tag with several values is counted once.
    for (const auto& entry : m_values) count += entry.first.second == 0;
    return count;
}

int HostTagTable::ValueCount(uint16_t tag, int32_t* count) const {
    if (!Knows(tag)) return kHostNoSuchTag;
    if (!count) return kHostBadArgument;
    *count = 0;
    // Gaps count too. With only 1692[3] set beside index 0 the answer is 4, and reading index 1 or
    // 2 then gives index 0's value through Find.
    for (const auto& entry : m_values)
        if (entry.first.first == tag) *count = std::max<int32_t>(*count, entry.first.second + 1);
    return kHostOk;
}

// Walks the map in ascending tag order and counts the index down once per tag, skipping the
// entries of higher indexes. Index 0 gives 256, the lowest tag; *tag is left alone when the index
// is past the end.
bool HostTagTable::TagAt(size_t index, uint16_t* tag) const {
    for (const auto& entry : m_values) {
        if (entry.first.second != 0) continue;
        if (index-- == 0) {
            *tag = entry.first.first;
            return true;
        }
    }
    return false;
}

bool HostTagTable::TypeOf(uint16_t tag, uint16_t* type) const {
    // Index 0 speaks for the whole tag: Slot copies its kind to new indexes, and no setter changes
    // a value's kind to another.
    const HostValue* value = Find(tag, 0);
    if (value == nullptr) return false;
    constexpr uint16_t kText = 2, kNumber = 4, kRational = 5;
    *type = value->kind == HostKind::Text ? kText : value->kind == HostKind::Rational ? kRational : kNumber;
    return true;
}

// An index that was never set reads as index 0, so null means the tag itself is unknown. The
// pointer goes into the map and stays good across later insertions, because std::map does not move
// its entries.
const HostValue* HostTagTable::Find(uint16_t tag, uint16_t index) const {
    auto it = m_values.find({tag, index});
    if (it == m_values.end()) it = m_values.find({tag, 0});
    return it == m_values.end() ? nullptr : &it->second;
}

// Gives the entry to write to and creates it when the index is new. An unknown tag gets null and
// adds nothing.
HostValue* HostTagTable::Slot(uint16_t tag, uint16_t index) {
    const auto first = m_values.find({tag, 0});
    if (first == m_values.end()) return nullptr;
    auto it = m_values.find({tag, index});
    // The new entry starts as a copy of index 0, which gives it the tag's kind. From then on it no
    // longer follows changes made to index 0.
    if (it == m_values.end()) it = m_values.emplace(std::make_pair(tag, index), first->second).first;
    return &it->second;
}

// Checks the form and range of a key, not whether the table has the tag; Seed does that. Both
// outputs are written only after the whole key has parsed, and the index is 0 without brackets.
bool HostTagTable::ParseKey(const std::string& key, uint16_t* tag, uint16_t* index) {
    std::string name = Trimmed(key);
    int32_t i = 0;
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        if (name.back() != ']') return false;
        // In "1692[3]" the bracket is at 4 and the size is 7, so one character from position 5 is
        // read. Empty brackets give an empty text, which ParseNumber refuses.
        if (!ParseNumber(name.substr(bracket + 1, name.size() - bracket - 2), 0, 0xFFFF, &i)) return false;
        name = name.substr(0, bracket);
    }
    int32_t t = 0;
    // The lower bound of 1 refuses tag 0, which the table does not hold.
    if (!ParseNumber(name, 1, 0xFFFF, &t)) return false;
    *tag = static_cast<uint16_t>(t);
    *index = static_cast<uint16_t>(i);
    return true;
}

// Splits at the first '=', so a value may contain further ones. The value is passed on untrimmed;
// Seed trims it for number tags only.
bool HostTagTable::ParseLine(const std::string& line, uint16_t* tag, uint16_t* index, std::string* value) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos || !ParseKey(line.substr(0, equals), tag, index)) return false;
    *value = line.substr(equals + 1);
    return true;
}

std::vector<std::string> HostTagTable::SettingLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // start may equal the size, which yields one last empty piece. With no separator left, end
    // becomes the size and the step past it ends the loop.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(";\r\n", start), text.size());
        const std::string line = Trimmed(text.substr(start, end - start));
        // This also drops the empty piece between '\r' and '\n', so both styles of line end work.
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::pair<std::string, std::string>> HostTagTable::Lines() const {
    // The tags whose set changes others come first: the resolution (282 sets
    // 283), then the page size (1294 sets the area); the values they set
    // follow and stand.
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, const HostValue*>> order;
    // The order holds pointers into m_values, which stay valid because nothing here changes the
    // map.
    for (const uint16_t first : {uint16_t{282}, uint16_t{1294}})
        for (const auto& [key, value] : m_values)
            if (key.first == first) order.emplace_back(key, &value);
    for (const auto& [key, value] : m_values)
        if (key.first != 282 && key.first != 1294) order.emplace_back(key, &value);
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [key, valuePointer] : order) {
        const HostValue& value = *valuePointer;
        std::string name = std::to_string(key.first);
        // Index 0 is written as the bare tag, the form ParseKey reads back as index 0.
        if (key.second != 0) name += "[" + std::to_string(key.second) + "]";
        std::string text;
        switch (value.kind) {
        case HostKind::Long: text = std::to_string(value.numerator); break;
        case HostKind::Rational: text = std::to_string(value.numerator) + "/" + std::to_string(value.denominator); break;
        case HostKind::Text: text = value.text; break;
        }
        lines.emplace_back(name, text);
    }
    return lines;
}

// Parses fully before it sets anything, so a text that is no number changes nothing. Because the
// setters run, seeding 1294 replaces an area seeded earlier, and seeding 282 replaces 283.
bool HostTagTable::Seed(uint16_t tag, uint16_t index, const std::string& rawText) {
    const HostValue* known = Find(tag, 0);
    if (!known) return false;
    // Text tags hold one value, at index 0, and their text goes in untrimmed.
    if (known->kind == HostKind::Text) return index == 0 && SetText(tag, rawText.c_str()) == kHostOk;
    const std::string text = Trimmed(rawText);
    const size_t slash = text.find('/');
    int32_t n = 0, d = 1;
    if (slash == std::string::npos) {
        if (!ParseNumber(text, INT32_MIN, INT32_MAX, &n)) return false;
    } else if (!ParseNumber(Trimmed(text.substr(0, slash)), INT32_MIN, INT32_MAX, &n) ||
               !ParseNumber(Trimmed(text.substr(slash + 1)), 1, INT32_MAX, &d)) {
        return false;
    }
    // "8/1" is accepted for a whole-number tag, "3/2" is refused rather than rounded.
    if (known->kind == HostKind::Long && d != 1) return false;
    return SetRational(tag, index, n, d) == kHostOk;
}

int HostTagTable::GetLong(uint16_t tag, uint16_t index, int32_t* out) const {
    // The tag is checked before the output pointer, so an unknown tag answers kHostNoSuchTag even
    // with a null pointer. The other reads keep the same order.
    const HostValue* v = Find(tag, index);
    if (!v) return kHostNoSuchTag;
    if (!out || v->kind == HostKind::Text) return kHostBadArgument;
    *out = v->kind == HostKind::Rational ? Quotient(v->numerator, v->denominator) : v->numerator;
    return kHostOk;
}

int HostTagTable::GetRational(uint16_t tag, uint16_t index, int32_t* numerator, int32_t* denominator) const {
    const HostValue* v = Find(tag, index);
    if (!v) return kHostNoSuchTag;
    // A whole number can be read here too and comes out as N/1.
    if (!numerator || !denominator || v->kind == HostKind::Text) return kHostBadArgument;
    *numerator = v->numerator;
    *denominator = v->kind == HostKind::Rational ? v->denominator : 1;
    return kHostOk;
}

int HostTagTable::GetText(uint16_t tag, char* out, size_t size) const {
    const HostValue* v = Find(tag, 0);
    if (!v) return kHostNoSuchTag;
    if (v->kind != HostKind::Text) return kHostBadArgument;
    return CopyText(v->text, out, size);
}

// The area tags' limits: a side runs from 0 to the largest page's side at the
// current resolution (282 across, 283 along), in steps of one pixel.
int HostTagTable::AreaLimit(uint16_t tag, uint16_t selector, int32_t* out) const {
    const bool across = tag == 256 || tag == 286;
    // A known tag without a range and an unknown tag get different answers.
    if (!across && tag != 257 && tag != 287) return Knows(tag) ? kHostBadArgument : kHostNoSuchTag;
    if (!out) return kHostBadArgument;
    switch (selector) {
    case kLimitLow: *out = 0; return kHostOk;
    case kLimitStep: *out = 1; return kHostOk;
    case kLimitHigh: {
        int32_t n = 0, d = 1;
        // Width follows 282 and length 283, so the two limits can use different resolutions. At
        // 300 dpi, 256 gets 10200 * 300 / 1200 = 2550 and 257 gets 16800 * 300 / 1200 = 4200.
        if (GetRational(across ? 282 : 283, 0, &n, &d) != kHostOk) return kHostBadArgument;
        *out = SideAt(across ? Largest().width : Largest().length, n, d);
        return kHostOk;
    }
    default: return kHostBadArgument;  // a range has no listed choices
    }
}

// Also serves rational tags, which then hold value/1, and the rule for 282 applies here as well.
int HostTagTable::SetLong(uint16_t tag, uint16_t index, int32_t value) {
    return SetRational(tag, index, value, 1);
}

int HostTagTable::SetRational(uint16_t tag, uint16_t index, int32_t numerator, int32_t denominator) {
    HostValue* v = Slot(tag, index);
    if (!v) return kHostNoSuchTag;
    if (v->kind == HostKind::Text) return kHostBadArgument;
    if (v->kind == HostKind::Long) {
        // A whole-number tag keeps just the quotient, so 7/2 is stored as 3.
        v->numerator = Quotient(numerator, denominator);
    } else {
        v->numerator = numerator;
        // A zero denominator is stored as 1, so the stored fraction can always be divided.
        v->denominator = denominator == 0 ? 1 : denominator;
    }
    // The host keeps square pixels: its Y resolution follows the X one (a Y
    // resolution set afterwards stands).
    if (tag == 282) {
        // The copy goes to the same index of 283. Slot may insert an entry here, which leaves v
        // valid. The area tags are not touched: they keep their pixel counts until 1294 or the
        // tags themselves are set.
        if (HostValue* y = Slot(283, index)) *y = *v;
    }
    return kHostOk;
}

int HostTagTable::SetText(uint16_t tag, const char* text) {
    HostValue* v = Slot(tag, 0);
    if (!v) return kHostNoSuchTag;
    if (!text || v->kind != HostKind::Text) return kHostBadArgument;
    // The limit includes the terminator, so 513 bytes is the longest text accepted.
    if (std::strlen(text) >= kHostTextMax) return kHostBadArgument;
    if (tag == 1294) {
        // A page size the host offers, which becomes the area at the current
        // resolution from the corner.
        const HostPage* page = FindPage(text);
        // Refused before any write, so an unlisted page size leaves both the area and the old text
        // as they were.
        if (!page) return kHostBadArgument;
        int32_t xn = 0, xd = 1, yn = 0, yd = 1;
        // The results of these calls need no check: the tags are in the table as numbers, and the
        // pointers are not null.
        GetRational(282, 0, &xn, &xd);
        GetRational(283, 0, &yn, &yd);
        SetLong(286, 0, 0);
        SetLong(287, 0, 0);
        // Stored in pixels, rounded down. A5 at 200 dpi gives 1165 by 1653.
        SetLong(256, 0, SideAt(page->width, xn, xd));
        SetLong(257, 0, SideAt(page->length, yn, yd));
    }
    v->text = text;
    return kHostOk;
}

int HostTagTable::ChoiceCount(uint16_t tag, int32_t* count) const {
    if (!Knows(tag)) return kHostNoSuchTag;
    if (!count) return kHostBadArgument;
    // Valid choice indexes run from 0 to one less than this count.
    if (tag == 1294) *count = static_cast<int32_t>(kPageCount);
    else if (IsResolution(tag)) *count = static_cast<int32_t>(kResolutionCount);
    else return kHostBadArgument;
    return kHostOk;
}

int HostTagTable::ChoiceTextLength(uint16_t tag, uint16_t index, int32_t* length) const {
    if (!Knows(tag)) return kHostNoSuchTag;
    if (tag != 1294 || !length || index >= kPageCount) return kHostBadArgument;
    *length = static_cast<int32_t>(std::strlen(kPages[index].name) + 1);
    return kHostOk;
}

int HostTagTable::ChoiceText(uint16_t tag, uint16_t index, char* out, size_t size) const {
    if (!Knows(tag)) return kHostNoSuchTag;
    if (tag != 1294 || index >= kPageCount) return kHostBadArgument;
    // CopyText refuses a null buffer, so it is not checked above.
    return CopyText(kPages[index].name, out, size);
}

int HostTagTable::ChoiceRational(uint16_t tag, uint16_t index, int32_t* numerator, int32_t* denominator) const {
    if (!Knows(tag)) return kHostNoSuchTag;
    // 282 and 283 share one list, given as whole dpi over 1.
    if (!IsResolution(tag) || !numerator || !denominator || index >= kResolutionCount) return kHostBadArgument;
    *numerator = kResolutions[index];
    *denominator = 1;
    return kHostOk;
}

// Defaults exist at index 0 only, which is why the default reads take no index.
const HostValue* HostTagTable::Default(uint16_t tag) const {
    const auto it = m_defaults.find({tag, 0});
    return it == m_defaults.end() ? nullptr : &it->second;
}

int HostTagTable::GetDefaultLong(uint16_t tag, int32_t* out) const {
    const HostValue* v = Default(tag);
    if (!v) return kHostNoSuchTag;
    // Follows the same rules as GetLong, but reads the copy that sets never reach.
    if (!out || v->kind == HostKind::Text) return kHostBadArgument;
    *out = v->kind == HostKind::Rational ? Quotient(v->numerator, v->denominator) : v->numerator;
    return kHostOk;
}

int HostTagTable::GetDefaultRational(uint16_t tag, int32_t* numerator, int32_t* denominator) const {
    const HostValue* v = Default(tag);
    if (!v) return kHostNoSuchTag;
    // A whole-number default comes out over 1, as in GetRational.
    if (!numerator || !denominator || v->kind == HostKind::Text) return kHostBadArgument;
    *numerator = v->numerator;
    *denominator = v->kind == HostKind::Rational ? v->denominator : 1;
    return kHostOk;
}

int HostTagTable::GetDefaultTextLength(uint16_t tag, int32_t* length) const {
    const HostValue* v = Default(tag);
    if (!v) return kHostNoSuchTag;
    if (!length || v->kind != HostKind::Text) return kHostBadArgument;
    *length = static_cast<int32_t>(v->text.size() + 1);
    return kHostOk;
}

int HostTagTable::GetDefaultText(uint16_t tag, char* out, size_t size) const {
    const HostValue* v = Default(tag);
    if (!v) return kHostNoSuchTag;
    if (v->kind != HostKind::Text) return kHostBadArgument;
    // A short buffer cuts the text without an error, so a caller wanting all of it asks
    // GetDefaultTextLength first.
    return CopyText(v->text, out, size);
}

}  // namespace hostdriver
