// The kit's default handling of the tag and choice messages, of the value
// transaction (save, flush, restore) and of the settings file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "KitRuntime.h"
#include "SDKDriverBaseC.h"
#include "orv/IsisErrors.h"

namespace orv::kit {

using namespace isis;

namespace {
template <typename T>
T* Out(int32_t p2) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(p2));
}

// A text into the caller's buffer: at most the length the caller announced,
// and never more than the longest text the kit hands out.
void CopyText(const std::string& text, char* out, uint16_t announced) {
    const size_t size = announced != 0 && announced < kTextBytesMax ? announced : kTextBytesMax;
    std::snprintf(out, size, "%s", text.c_str());
}

// A LONG from a rational: the quotient, kept inside 32 bits (INT_MIN / -1 included).
int32_t Quotient(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return numerator;
    const int64_t q = static_cast<int64_t>(numerator) / denominator;
    return q > INT32_MAX ? INT32_MAX : static_cast<int32_t>(q);
}

bool LengthAllowed(int64_t count) { return count >= 0 && count <= kTagElementsMax; }

// An element a write may name: one the value has, or one an array tag can
// grow to; a one-element tag written at index 5 is refused, not grown.
bool ElementHeld(SDKTagBaseC* tag, uint16_t index) {
    return index < tag->GetLength() || index < tag->ElementsPerValue();
}

// Sets every tag's flag for the duration of a save, restore or reset.
class AllTagsEnabled {
public:
    explicit AllTagsEnabled(SDKDriverBaseC* driver) : m_driver(driver), m_old(driver->m_bAllTagsEnabled) {
        driver->m_bAllTagsEnabled = 1;
    }
    ~AllTagsEnabled() { m_driver->m_bAllTagsEnabled = m_old; }

private:
    SDKDriverBaseC* m_driver;
    BYTE m_old;
};

constexpr uint32_t kFlagEnabled = 0x1;
constexpr uint32_t kFlagLocked = 0x2;
constexpr uint32_t kFlagSaved = 0x4;
constexpr uint32_t kFlagTakesScanValues = 0x8;
}  // namespace

int SDKDriverBaseC::HandleTagMessage(uint16_t msg, int32_t p1, int32_t p2) {
    const uint16_t number = TagOf(p1);
    const uint16_t index = IndexOf(p1);

    // Whole-store messages first.
    switch (msg) {
    case PIX_TAG_SET_DEFAULT:
        if (number == 0) {
            AllTagsEnabled all(this);
            for (const auto& entry : Tags()) entry.tag->SetToDefault();
            return kOk;
        }
        break;
    case PIX_TAG_SAVE_VALUE:
    case PIX_TAG_FLUSH_VALUE:
    case PIX_TAG_RESTORE_VALUE:
        if (number == 0) {
            for (const auto& entry : Tags()) {
                if (msg == PIX_TAG_SAVE_VALUE) entry.tag->SaveValue();
                else if (msg == PIX_TAG_FLUSH_VALUE) entry.tag->FlushValue();
                else entry.tag->RestoreValue();
            }
            return kOk;
        }
        break;
    case PIX_TAG_SAVE_FILE:
        return SaveSettingsFile(Out<const char>(p1), Out<const char>(p2), nullptr);
    case PIX_TAG_RESTORE_FILE:
        return RestoreSettingsFile(Out<const char>(p1), Out<const char>(p2), nullptr);
    case PIX_TAG_SAVE_FILEEX: {
        const auto writer = reinterpret_cast<ProfileWriterFn>(static_cast<intptr_t>(p1));
        return SaveSettingsFile(nullptr, Out<const char>(p2), writer);
    }
    case PIX_TAG_RESTORE_FILEEX: {
        const auto reader = reinterpret_cast<ProfileReaderFn>(static_cast<intptr_t>(p1));
        return RestoreSettingsFile(nullptr, Out<const char>(p2), reader);
    }
    case PIX_TAG_GET_LENGTH:
        if (number == 0) {
            if (!p2) return kBadArgument;
            int32_t count = 0;
            for (const auto& entry : Tags()) count += entry.number != 0;
            *Out<int32_t>(p2) = count;
            return kOk;
        }
        break;
    case PIX_TAG_GET_LONG:
        if (number == 0) {
            // Tag 0 lists the tag numbers, one LONG for the index in the high
            // word: an application asks index 0, 1, ... up to the count of
            // PIX_TAG_GET_LENGTH, and its answer holds one value.
            if (!p2) return kBadArgument;
            int32_t i = 0;
            for (const auto& entry : Tags()) {
                if (!entry.number) continue;
                if (i == index) {
                    *Out<int32_t>(p2) = entry.number;
                    return kOk;
                }
                ++i;
            }
            return kBadArgument;
        }
        break;
    default:
        break;
    }

    SDKTagBaseC* tag = FindTag(number);
    if (!tag) throw static_cast<int>(kNoSuchTag);
    // The tag learns that a message addressed it once the message is answered.
    struct AddressedMark {
        SDKTagBaseC* tag;
        ~AddressedMark() { tag->Addressed(); }
    } addressed{tag};
    const bool needsOut = msg != PIX_TAG_SET_LONG && msg != PIX_TAG_SET_LENGTH && msg != PIX_TAG_SET_DEFAULT &&
                          msg != PIX_TAG_SAVE_VALUE && msg != PIX_TAG_FLUSH_VALUE && msg != PIX_TAG_RESTORE_VALUE;
    if (needsOut && !p2) return kBadArgument;

    switch (msg) {
    /* PIX_TAG_GET_LONG */
    case PIX_TAG_GET_LONG:
        if (tag->Type() == kTagTypeAscii) return kBadArgument;
        *Out<int32_t>(p2) = tag->GetLong(index);
        return kOk;
    /* PIX_TAG_GET_RATIONAL */
    case PIX_TAG_GET_RATIONAL: {
        if (tag->Type() == kTagTypeAscii) return kBadArgument;
        const Rational r = tag->Type() == kTagTypeRational ? tag->GetRational(index) : Rational{tag->GetLong(index), 1};
        Out<int32_t>(p2)[0] = r.numerator;
        Out<int32_t>(p2)[1] = r.denominator;
        return kOk;
    }
    /* PIX_TAG_GET_ASCII: a non-zero high word of p1 bounds the copy */
    case PIX_TAG_GET_ASCII:
        if (tag->Type() != kTagTypeAscii) return kBadArgument;
        CopyText(tag->GetAscii(), Out<char>(p2), index);
        return kOk;
    case PIX_TAG_GET_LENGTH:
        *Out<int32_t>(p2) = tag->GetLength();
        return kOk;
    case PIX_TAG_GET_TWAININFO:
        *Out<uint32_t>(p2) = tag->GetTwainInfo();
        return kOk;
    case PIX_TAG_SET_ASCII:
        if (tag->Type() != kTagTypeAscii) return kBadArgument;
        if (strnlen(Out<const char>(p2), kTextBytesMax) >= kTextBytesMax) return kBadArgument;
        tag->SetAscii(Out<const char>(p2));
        return kOk;
    case PIX_TAG_SET_LONG:
        if (tag->Type() == kTagTypeAscii || !ElementHeld(tag, index)) return kBadArgument;
        if (tag->Type() == kTagTypeRational) tag->SetRational(index, p2, 1);
        else tag->SetLong(index, p2);
        return kOk;
    case PIX_TAG_SET_RATIONAL: {
        if (tag->Type() == kTagTypeAscii || !ElementHeld(tag, index)) return kBadArgument;
        const int32_t* pair = Out<const int32_t>(p2);
        if (tag->Type() == kTagTypeRational) tag->SetRational(index, pair[0], pair[1]);
        else tag->SetLong(index, Quotient(pair[0], pair[1]));
        return kOk;
    }
    case PIX_TAG_SET_LENGTH:
        if (!LengthAllowed(p2) || p2 > tag->ElementsPerValue()) return kBadArgument;
        tag->SetLength(p2);
        return kOk;
    case PIX_TAG_GET_LONG_DEF: {
        std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
        *Out<int32_t>(p2) = choices ? choices->DefaultLong() : 0;
        return kOk;
    }
    case PIX_TAG_GET_RATIONAL_DEF: {
        std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
        const Rational r = choices ? choices->DefaultRational() : Rational{0, 1};
        Out<int32_t>(p2)[0] = r.numerator;
        Out<int32_t>(p2)[1] = r.denominator;
        return kOk;
    }
    case PIX_TAG_GET_ASCII_DEF: {
        std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
        CopyText(choices ? choices->DefaultAscii() : std::string(), Out<char>(p2), index);
        return kOk;
    }
    case PIX_TAG_GET_LENGTH_DEF:
        *Out<int32_t>(p2) = tag->GetDefaultLength();
        return kOk;
    case PIX_TAG_SET_DEFAULT:
        tag->SetToDefault();
        return kOk;
    case PIX_TAG_GET_FLAGS:
        *Out<uint32_t>(p2) = (tag->IsEnabled() ? kFlagEnabled : 0) | (tag->IsLocked() ? kFlagLocked : 0) |
                             (tag->IsSavedToFile() ? kFlagSaved : 0) |
                             (tag->TakesScanValues() ? kFlagTakesScanValues : 0);
        return kOk;
    case PIX_TAG_GET_TYPE:
        *Out<uint16_t>(p2) = static_cast<uint16_t>(tag->Type());
        return kOk;
    case PIX_TAG_SAVE_VALUE: tag->SaveValue(); return kOk;
    case PIX_TAG_FLUSH_VALUE: tag->FlushValue(); return kOk;
    case PIX_TAG_RESTORE_VALUE: tag->RestoreValue(); return kOk;
    default:
        break;
    }

    // Choice messages: the index in the high word (0xFFFF low, 0xFFFE high, 0xFFFD step).
    std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
    if (!choices) return kOutOfMemory;
    switch (msg) {
    case PIX_CHOICE_GET_COUNT:
        *Out<uint16_t>(p2) = static_cast<uint16_t>(choices->Count());
        return kOk;
    case PIX_CHOICE_GET_LONG: {
        int32_t v;
        if (!choices->GetLong(index, &v)) return kBadArgument;
        *Out<int32_t>(p2) = v;
        return kOk;
    }
    case PIX_CHOICE_GET_RATIONAL: {
        Rational r;
        if (!choices->GetRational(index, &r)) return kBadArgument;
        Out<int32_t>(p2)[0] = r.numerator;
        Out<int32_t>(p2)[1] = r.denominator;
        return kOk;
    }
    case PIX_CHOICE_GET_ASCII:
    case PIX_CHOICE_GET_ASCII_LEN: {
        std::string text;
        if (choices->IsText()) {
            if (!choices->GetAscii(index, &text)) return kBadArgument;
            text = KitTranslate(text.c_str());
        } else {
            if (index >= choices->Count()) return kBadArgument;
            text = tag->GetChoiceText(index);
        }
        if (msg == PIX_CHOICE_GET_ASCII) CopyText(text, Out<char>(p2), 0);
        else *Out<uint16_t>(p2) = static_cast<uint16_t>(text.size());  // without the terminator
        return kOk;
    }
    case PIX_CHOICE_GET_FLAGS:
        *Out<uint32_t>(p2) = choices->Flags() | tag->m_dwChoiceFlags;
        return kOk;
    default:
        return kBadArgument;
    }
}

// --- settings file ---

namespace {
std::string FormatValue(SDKTagBaseC* tag, int* elements) {
    if (tag->Type() == kTagTypeAscii) {
        *elements = 1;
        return tag->GetAscii();
    }
    const int n = tag->GetLength() > 0 ? tag->GetLength() : 1;
    *elements = n;
    std::vector<Rational> values;
    for (int i = 0; i < n; ++i)
        values.push_back(tag->Type() == kTagTypeRational ? tag->GetRational(i) : Rational{tag->GetLong(i), 1});
    return FormatTagValues(values);
}

// A settings-file value into the tag; false when the text is not whole (a
// damaged file): nothing of it is then written.
bool ParseValue(SDKTagBaseC* tag, const std::string& text, int32_t length) {
    if (tag->Type() == kTagTypeAscii) {
        if (text.size() >= kTextBytesMax) return false;
        tag->SetAscii(text.c_str());
        return true;
    }
    std::vector<Rational> values;
    if (!ParseTagValuesWhole(text, &values)) return false;
    if (length >= 0 ? values.size() != size_t(length) : int64_t(values.size()) > tag->ElementsPerValue()) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        if (tag->Type() == kTagTypeRational) {
            tag->SetRational(int(i), values[i].numerator, values[i].denominator);
        } else {
            if (values[i].denominator != 1) return false;
            tag->SetLong(int(i), values[i].numerator);
        }
    }
    return true;
}

// a/b against c/d (denominators not 0), in 64 bits: <0, 0, >0.
int Compare(Rational a, Rational b) {
    const int64_t an = a.denominator < 0 ? -int64_t(a.numerator) : a.numerator;
    const int64_t ad = a.denominator < 0 ? -int64_t(a.denominator) : a.denominator;
    const int64_t bn = b.denominator < 0 ? -int64_t(b.numerator) : b.numerator;
    const int64_t bd = b.denominator < 0 ? -int64_t(b.denominator) : b.denominator;
    const int64_t left = an * bd;
    const int64_t right = bn * ad;
    return left < right ? -1 : left > right ? 1 : 0;
}

// Whether the tag's choices, as they stand once the whole file is in, hold a
// value: a range its bounds, a list the value itself; one value and any value
// hold every value (they keep what is stored).
bool ChoicesHold(const SDKChoiceC& choices, Rational value) {
    switch (choices.Kind()) {
    case kChoiceRange:
        return Compare(value, choices.m_low) >= 0 && Compare(value, choices.m_high) <= 0;
    case kChoiceListLong:
        for (int32_t v : choices.m_longs)
            if (Compare(value, Rational{v, 1}) == 0) return true;
        return false;
    case kChoiceListRat:
        for (const Rational& r : choices.m_rats)
            if (r.denominator != 0 && Compare(value, r) == 0) return true;
        return false;
    default:
        return true;
    }
}

bool ChoicesHoldText(const SDKChoiceC& choices, const std::string& text) {
    if (choices.Kind() != kChoiceListAscii) return true;
    for (const SDKChoiceItemC& item : choices.m_items)
        if (item.text == text) return true;
    return false;
}

// The file's value of the key as the tag's choices allow it.
bool Allowed(SDKTagBaseC* tag, const std::string& text) {
    std::unique_ptr<SDKChoiceC> choices(tag->GetChoices());
    if (!choices) return true;
    if (tag->Type() == kTagTypeAscii) return ChoicesHoldText(*choices, text);
    std::vector<Rational> values;
    if (!ParseTagValuesWhole(text, &values)) return false;
    for (const Rational& v : values)
        if (!ChoicesHold(*choices, v)) return false;
    return true;
}

// Walks every combination of a tag's index tag values, setting the index tags
// for each and putting them back afterwards.
template <typename Visit>
void ForEachIndexCombination(SDKDriverBaseC* driver, SDKTagBaseC* tag, Visit visit) {
    const char* const* names = nullptr;
    const int count = tag->GetIndexTags(&names);
    std::vector<SDKTagBaseC*> index;
    std::vector<std::vector<int32_t>> values;
    std::vector<int32_t> saved;
    for (int i = 0; i < count; ++i) {
        SDKTagBaseC* t = driver->FindTagByName(names[i]);
        if (!t || t == tag) continue;
        std::unique_ptr<SDKChoiceC> choices(t->GetChoices());
        index.push_back(t);
        values.push_back(choices ? choices->EnumerateLong() : std::vector<int32_t>{t->GetLong(0)});
        if (values.back().empty()) values.back().push_back(t->GetLong(0));
        saved.push_back(t->GetLongValue(0));
    }
    std::vector<size_t> pos(index.size(), 0);
    for (;;) {
        std::string suffix;
        for (size_t k = 0; k < index.size(); ++k) {
            index[k]->SetLongValue(0, values[k][pos[k]]);
            suffix += "(" + std::to_string(values[k][pos[k]]) + ")";
        }
        visit(suffix);
        size_t k = 0;
        for (; k < index.size(); ++k) {
            if (++pos[k] < values[k].size()) break;
            pos[k] = 0;
        }
        if (k == index.size()) break;
    }
    for (size_t k = 0; k < index.size(); ++k) index[k]->SetLongValue(0, saved[k]);
}

constexpr DWORD kProfileValueMax = 4096;  // characters of one settings-file value
constexpr const char* kMissing = "\x01<none>";

int32_t ORV_STDCALL SystemWriter(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file);
}
uint32_t ORV_STDCALL SystemReader(const char* section, const char* key, const char* def, char* buffer, uint32_t size,
                                  const char* file) {
    return GetPrivateProfileStringA(section, key, def, buffer, size, file);
}

void MakeFolderFor(const char* file) {
    std::string path(file);
    for (size_t i = 3; i < path.size(); ++i)
        if (path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}
}  // namespace

int SDKDriverBaseC::SaveSettingsFile(const char* section, const char* file, ProfileWriterFn writer) {
    const std::string sec = section ? section : ProfileSection();
    const std::string path = file ? file : ProfileFileName();
    if (!file) MakeFolderFor(path.c_str());
    if (!writer) writer = SystemWriter;
    AllTagsEnabled all(this);
    for (const auto& entry : Tags()) {
        SDKTagBaseC* tag = entry.tag;
        if (!tag->IsSavedToFile()) continue;
        const std::string name = tag->SettingsKey();
        ForEachIndexCombination(this, tag, [&](const std::string& suffix) {
            int elements = 1;
            const std::string value = FormatValue(tag, &elements);
            const std::string key = name + suffix;
            if (!writer(sec.c_str(), key.c_str(), value.c_str(), path.c_str())) throw static_cast<int>(kDiskFull);
            if (elements > 1)
                writer(sec.c_str(), (key + ".Length").c_str(), std::to_string(elements).c_str(), path.c_str());
        });
    }
    return kOk;
}

// A restore takes the file whole or not at all: every value must read whole
// and, once all are in (a value's range may follow another tag, as the area
// follows the resolution), lie inside its tag's choices; otherwise every tag
// gets its value from before the restore back and the answer is -4433.
int SDKDriverBaseC::RestoreSettingsFile(const char* section, const char* file, ProfileReaderFn reader) {
    const std::string sec = section ? section : ProfileSection();
    const std::string path = file ? file : ProfileFileName();
    if (!reader) reader = SystemReader;
    AllTagsEnabled all(this);
    std::vector<char> buffer(kProfileValueMax);
    // Each key of the file that a saved tag has, with the tag's index values set.
    auto forEachKey = [&](auto visit) {
        for (const auto& entry : Tags()) {
            SDKTagBaseC* tag = entry.tag;
            if (!tag->IsSavedToFile()) continue;
            const std::string name = tag->SettingsKey();
            ForEachIndexCombination(this, tag, [&](const std::string& suffix) {
                const std::string key = name + suffix;
                reader(sec.c_str(), key.c_str(), kMissing, buffer.data(), kProfileValueMax, path.c_str());
                buffer.back() = '\0';
                if (std::strcmp(buffer.data(), kMissing) == 0) return;  // not in the file: keep the value
                visit(tag, key, std::string(buffer.data()));
            });
        }
    };
    for (const auto& entry : Tags()) entry.tag->SaveValue();
    bool whole = true;
    forEachKey([&](SDKTagBaseC* tag, const std::string& key, const std::string& value) {
        if (!whole) return;
        int32_t count = -1;
        if (tag->Type() != kTagTypeAscii) {
            char length[32];
            reader(sec.c_str(), (key + ".Length").c_str(), "", length, sizeof length, path.c_str());
            length[sizeof length - 1] = '\0';
            if (length[0] && (!ParseTagLength(length, &count) || count > tag->ElementsPerValue())) {
                whole = false;
                return;
            }
            if (count >= 0) tag->SetLength(count);
        }
        whole = ParseValue(tag, value, count);
    });
    if (whole) {
        forEachKey([&](SDKTagBaseC* tag, const std::string&, const std::string& value) {
            if (whole) whole = Allowed(tag, value);
        });
    }
    for (const auto& entry : Tags()) {
        if (whole) entry.tag->FlushValue();
        else entry.tag->RestoreValue();
    }
    return whole ? kOk : kBadArgument;
}

// A gamma file (ParseGammaFile): the values go into the buffer tag, their
// count into the length tag.
int SDKDriverBaseC::ReadGammaFile(SDKTagBaseC* buffer, SDKTagBaseC* length, const char* path) {
    if (!buffer || !length || !path) return kBadArgument;
    FILE* f = std::fopen(path, "rb");
    if (!f) return kEmptyEntry;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    std::vector<int32_t> values;
    if (!ParseGammaFile(bytes, &values)) return kBadArgument;
    AllTagsEnabled all(this);
    buffer->SetLength(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) buffer->SetLongValue(static_cast<int>(i), values[i]);
    length->SetLongValue(0, static_cast<int32_t>(values.size()));
    return kOk;
}

}  // namespace orv::kit
