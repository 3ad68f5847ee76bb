/*
 * Keeps an in-memory store of tags that answers driver messages, so a test can seed values, let
 * the code under test send messages and then check what arrived. A message enters through Send,
 * which records it, looks for a scripted failure and otherwise hands it to Answer, where tags are
 * read or changed. Feeder traffic comes in by the exported function, which forwards to the table
 * last given to SetFeederTable; the kit's default handling calls Send directly. A message for a
 * tag that was not created beforehand is refused, so tests seed the tags they need.
 */
#include "ScriptedTagTable.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "TestRecorder.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv::isis;

namespace {

// Not owned. Set it back to null before the table is destroyed, or the next exported call would
// use a dead object.
orvtest::CScriptedTagTable* g_feeder = nullptr;

constexpr int kNoChoice = -4501;
constexpr WORD kAnyTag = 0xFFFF;

// Arguments are 32 bits wide. Going through uint32_t keeps a 64-bit build from sign-extending the
// address: 0x80001000 stays as it is instead of becoming 0xFFFFFFFF80001000. The target must
// therefore lie in the low 4 GB.
template <typename T>
T* At(LONG p2) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(p2)));
}

// The index part of p1 carries the buffer size, terminator included; 0 sets no limit. With room 4,
// "LETTER" is cut to "LET" and the terminator; with room 7 it fits whole.
void CopyText(const std::string& text, LONG p1, LONG p2) {
    WORD room = orv::isis::IndexOf(p1);
    size_t length = text.size();
    if (room != 0 && length >= room) length = room - 1u;
    memcpy(At<char>(p2), text.data(), length);
    At<char>(p2)[length] = '\0';
}

}  // namespace

extern "C" __declspec(dllexport) int OrvTestTagSend(const char* side, WORD msg, LONG p1, LONG p2, int* result) {
    // Returning 0 leaves *result untouched; 1 means *result holds the table's answer.
    if (g_feeder == nullptr || side == nullptr || strcmp(side, "Hopper") != 0) return 0;
    *result = g_feeder->Send(msg, p1, p2);
    return 1;
}

namespace orvtest {

void SetFeederTable(CScriptedTagTable* table) { g_feeder = table; }

// The type counts only at creation: asking again with another type returns the existing tag
// unchanged.
ScriptedTag& CScriptedTagTable::Tag(WORD tag, WORD type) {
    auto found = m_tags.find(tag);
    if (found != m_tags.end()) return found->second;
    m_order.push_back(tag);
    ScriptedTag& created = m_tags[tag];
    created.type = type;
    return created;
}

std::vector<std::string> CScriptedTagTable::SentStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : m_sent) {
        if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    }
    return out;
}

// Counts over m_all, which ClearSent leaves alone; SentStartingWith sees just what came since the
// last ClearSent.
size_t CScriptedTagTable::TotalStartingWith(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& s : m_all) n += s.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Whole-string match, so "0x321 1300 3" does not count "0x321 1300 30", as a prefix search would.
int CScriptedTagTable::Count(const std::string& exact) const {
    int n = 0;
    for (const std::string& s : m_sent) n += s == exact;
    return n;
}

// The message is written in hex and the tag in decimal, then a value whose form depends on the
// message: "0x322 283 300/1" for a rational. Tests compare these strings literally, so a format
// change breaks their expectations. Text beyond the buffer is cut off by snprintf.
void CScriptedTagTable::Record(WORD msg, LONG p1, LONG p2) {
    char text[600];
    const WORD tag = TagOf(p1);
    if (msg == PIX_TAG_SET_ASCII && p2 != 0) {
        snprintf(text, sizeof text, "0x%x %u %s", msg, tag, At<char>(p2));
    } else if (msg == PIX_TAG_SET_RATIONAL && p2 != 0) {
        snprintf(text, sizeof text, "0x%x %u %ld/%ld", msg, tag, static_cast<long>(At<Rational>(p2)->numerator),
                 static_cast<long>(At<Rational>(p2)->denominator));
    } else if ((msg == PIX_TAG_SAVE_FILE || msg == PIX_TAG_RESTORE_FILE) && p1 != 0 && p2 != 0) {
        // Here p1 is the address of a string, not a tag with an index, so the tag is left out.
        snprintf(text, sizeof text, "0x%x %s %s", msg, At<char>(p1), At<char>(p2));
    } else if (msg == PIX_TAG_SET_LONG || msg == PXN_MSG_RESET_SIDE_LISTS) {
        snprintf(text, sizeof text, "0x%x %u %ld", msg, tag, static_cast<long>(p2));
    } else if (orv::isis::IndexOf(p1) != 0) {
        snprintf(text, sizeof text, "0x%x %u:%u", msg, tag, orv::isis::IndexOf(p1));
    } else {
        snprintf(text, sizeof text, "0x%x %u", msg, tag);
    }
    m_sent.emplace_back(text);
    m_all.emplace_back(text);
    OrvTestRecord((m_side + " " + text).c_str());
}

int CScriptedTagTable::Send(WORD msg, LONG p1, LONG p2) {
    // Recording comes first, so messages that a scripted failure refuses are counted too.
    Record(msg, p1, p2);
    const WORD tag = TagOf(p1);
    // A failure scripted for this very tag wins over one for any tag. Either way Answer is skipped
    // and the store stays unchanged.
    for (WORD key : {tag, kAnyTag}) {
        auto failure = m_failures.find({msg, key});
        if (failure != m_failures.end()) return failure->second;
    }
    return Answer(msg, p1, p2);
}

int CScriptedTagTable::Answer(WORD msg, LONG p1, LONG p2) {
    const WORD tag = TagOf(p1);
    const WORD index = orv::isis::IndexOf(p1);
    if (msg == PXN_MSG_RESET_SIDE_LISTS) return 0;
    if (msg == PIX_TAG_SAVE_FILEEX && onSaveFileEx) {
        onSaveFileEx(reinterpret_cast<ProfileWriterFn>(static_cast<LONG_PTR>(p1)), At<char>(p2));
        return 0;
    }
    // These must leave before the tag lookup, since p1 can be an address here and its low half
    // would be taken for a tag.
    if (msg >= PIX_TAG_SAVE_VALUE && msg <= PIX_TAG_RESTORE_FILEEX) return 0;
    if (msg == PIX_DRV_SET_MORE) {
        if (onHostDialog) onHostDialog();
        return 0;
    }
    if (msg == PIX_DRV_GET_STRING) {
        // Looked up by the whole p1, not just its tag part. The copy has no size limit, so the
        // caller's buffer must hold the text and its terminator.
        auto text = strings.find(p1);
        if (text != strings.end() && p2 != 0) std::memcpy(At<char>(p2), text->second.c_str(), text->second.size() + 1);
        return 0;
    }
    if (tag == 0 && msg == PIX_TAG_GET_LENGTH) {
        *At<LONG>(p2) = m_countSet ? m_count : static_cast<LONG>(m_order.size());
        return 0;
    }
    if (tag == 0 && msg == PIX_TAG_GET_LONG) {
        // Tag 0 lists the tag numbers in order of creation, one per index. A count raised by
        // ReportTagCount does not extend the list, so indexes past its end are refused.
        if (index >= m_order.size()) return kBadArgument;
        *At<LONG>(p2) = m_order[index];
        return 0;
    }
    if (tag == 0 && msg == PIX_TAG_SET_DEFAULT) {
        for (auto& entry : m_tags) {
            entry.second.value = entry.second.longDefault;
            entry.second.rational = entry.second.rationalDefault;
            entry.second.text = entry.second.textDefault;
        }
        return 0;
    }
    auto found = m_tags.find(tag);
    if (found == m_tags.end()) return kNoSuchTag;
    ScriptedTag& t = found->second;
    switch (msg) {
        case PIX_TAG_GET_LONG: *At<LONG>(p2) = t.value; return 0;
        case PIX_TAG_GET_RATIONAL: *At<Rational>(p2) = t.rational; return 0;
        case PIX_TAG_GET_ASCII: CopyText(t.text, p1, p2); return 0;
        // Lengths include the terminator: "A4" answers 3.
        case PIX_TAG_GET_LENGTH: *At<LONG>(p2) = static_cast<LONG>(t.text.size() + 1); return 0;
        case PIX_TAG_GET_TWAININFO: *At<LONG>(p2) = t.twainInfo; return 0;
        case PIX_TAG_SET_LONG: t.value = p2; return 0;
        case PIX_TAG_SET_RATIONAL: t.rational = *At<Rational>(p2); return 0;
        case PIX_TAG_SET_ASCII: {
            t.text = At<char>(p2);
            auto size = m_sizes.find(t.text);
            if (tag == TAG_PAGESIZE && size != m_sizes.end()) {
                // These calls may create tags while t is still in use; that works because
                // inserting into a std::map leaves references to other entries valid.
                const Rational x = Tag(TAG_XRESOLUTION, kTagTypeRational).rational;
                const Rational y = Tag(TAG_YRESOLUTION, kTagTypeRational).rational;
                // Inches times dots per inch, rounded to the nearest pixel: 8.5 inches at 300/1
                // gives 2550. A zero denominator counts as 1.
                Tag(TAG_IMAGEWIDTH).value = static_cast<LONG>(size->second.first * x.numerator / (x.denominator ? x.denominator : 1) + 0.5);
                Tag(TAG_IMAGELENGTH).value = static_cast<LONG>(size->second.second * y.numerator / (y.denominator ? y.denominator : 1) + 0.5);
            }
            return 0;
        }
        case PIX_TAG_GET_LONG_DEF: *At<LONG>(p2) = t.longDefault; return 0;
        case PIX_TAG_GET_RATIONAL_DEF: *At<Rational>(p2) = t.rationalDefault; return 0;
        case PIX_TAG_GET_ASCII_DEF: CopyText(t.textDefault, p1, p2); return 0;
        case PIX_TAG_GET_LENGTH_DEF: *At<LONG>(p2) = static_cast<LONG>(t.textDefault.size() + 1); return 0;
        case PIX_TAG_SET_DEFAULT:
            t.value = t.longDefault;
            t.rational = t.rationalDefault;
            t.text = t.textDefault;
            return 0;
        case PIX_TAG_GET_FLAGS: *At<LONG>(p2) = t.flags; return 0;
        case PIX_TAG_GET_TYPE: *At<LONG>(p2) = t.type; return 0;
        case PIX_CHOICE_GET_COUNT: {
            // The tag's type picks the list, so choices put in a list of another type are not
            // counted.
            size_t n = t.type == kTagTypeAscii ? t.textChoices.size()
                       : t.type == kTagTypeRational ? t.rationalChoices.size() : t.longChoices.size();
            *At<LONG>(p2) = t.choiceCount ? *t.choiceCount : static_cast<LONG>(n);
            return 0;
        }
        case PIX_CHOICE_GET_LONG:
            // The three special indexes are tested before the list, where they would otherwise be
            // refused as out of range.
            if (index == kChoiceLow) *At<LONG>(p2) = t.minimum;
            else if (index == kChoiceHigh) *At<LONG>(p2) = t.maximum;
            else if (index == kChoiceStep) *At<LONG>(p2) = t.step;
            else if (index < t.longChoices.size()) *At<LONG>(p2) = t.longChoices[index];
            else return kNoChoice;
            return 0;
        case PIX_CHOICE_GET_RATIONAL:
            if (index >= t.rationalChoices.size()) return kNoChoice;
            *At<Rational>(p2) = t.rationalChoices[index];
            return 0;
        case PIX_CHOICE_GET_ASCII:
            if (index >= t.textChoices.size()) return kNoChoice;
            // Passes 0 because the index in p1 selects the choice here and is no buffer size; the
            // text is copied uncut.
            CopyText(t.textChoices[index], 0, p2);
            return 0;
        case PIX_CHOICE_GET_ASCII_LEN:
            if (index >= t.textChoices.size()) return kNoChoice;
            *At<LONG>(p2) = static_cast<LONG>(t.textChoices[index].size() + 1);
            return 0;
        case PIX_CHOICE_GET_FLAGS: return 0;
        default: return kBadArgument;
    }
}

int STDMETHODCALLTYPE CKitDefault::HandleMessage(WORD msg, LONG p1, LONG p2) {
    // Further calls answer 0 without reaching the kit or being logged, so runs never exceeds 1.
    if (runs > 0) return 0;
    ++runs;
    calls.emplace_back(msg, p1);
    OrvTestRecord(("kit.Default " + std::to_string(msg) + " " + std::to_string(TagOf(p1))).c_str());
    return m_kit ? m_kit->Send(msg, p1, p2) : 0;
}

}  // namespace orvtest
