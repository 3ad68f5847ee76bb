/*
 * Answers driver messages from a table of scripted tags and keeps two logs of what was asked.
 * DrvSend notes each message, handles reads and writes of current values itself and passes the
 * rest to Choice, which answers from the tag's lists. A write changes the table as well as the
 * record, so a later read returns the written value. Tests script the tags before the controls ask
 * for them.
 */
#include "ScriptedDriver.h"

#include <cstring>

#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace orvtest {

namespace isis = orv::isis;

namespace {
// Answer for an index outside a list and for a message that is not handled.
constexpr int kNoSuchIndex = -4400;
}

void ScriptedDriver::Reset() {
    m_tags.clear();
    Clear();
}

// Tag values and choice lists stay, so a test can forget the writes of its setup and go on with
// the same driver state; Reset drops both.
void ScriptedDriver::Clear() {
    m_record.clear();
    m_sent.clear();
}

// The count is stored apart from the list because OfferCount can set it alone; here the two are
// kept equal.
void ScriptedDriver::Offer(WORD tag, std::vector<LONG> values) {
    Tag(tag).count = static_cast<LONG>(values.size());
    Tag(tag).longs = std::move(values);
}

void ScriptedDriver::OfferNames(WORD tag, std::vector<std::string> names) {
    Tag(tag).count = static_cast<LONG>(names.size());
    Tag(tag).names = std::move(names);
}

void ScriptedDriver::OfferRationals(WORD tag, std::vector<std::pair<LONG, LONG>> values) {
    Tag(tag).count = static_cast<LONG>(values.size());
    Tag(tag).rationals = std::move(values);
}

int ScriptedDriver::SentCount(WORD msg, LONG p1) const {
    int count = 0;
    // The whole first argument is compared, index included: asking for item 2 of tag 1300 counts
    // under 0x00020514, not under 1300.
    for (const auto& sent : m_sent) count += sent.first == msg && sent.second == p1;
    return count;
}

HRESULT ScriptedDriver::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    // Both base interfaces derive from IUnknown, so one of them has to be chosen, and the same one
    // each time, to give the object a single identity. No reference is counted, as the test owns
    // the object.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, orv::IID_IOrvSDKDriverC) ||
        IsEqualIID(riid, orv::IID_IOrvSDKDriverC2)) {
        *out = static_cast<orv::IOrvSDKDriverC2*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, orv::IID_IOrvCommonInformation)) {
        *out = static_cast<orv::IOrvCommonInformation*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

char* ScriptedDriver::TranslateText(char* buffer, int size) {
    std::string text = buffer;
    const size_t tilde = text.find('~');
    // The section is cut before the mark is added: "Simplex~Side" becomes "T:Simplex". With a size
    // of 8 the result is "T:Simpl" and the terminator, which strncpy does not write when the text
    // fills the space.
    if (tilde != std::string::npos) text.resize(tilde);
    text = "T:" + text;
    std::strncpy(buffer, text.c_str(), static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return buffer;
}

int ScriptedDriver::Choice(WORD msg, LONG p1, LONG p2) {
    const WORD tag = static_cast<WORD>(p1 & 0xFFFF);
    // The high word is read as signed so that the special indexes survive: 0xFFFE0101 is index -2
    // of tag 257.
    const int index = static_cast<short>(static_cast<uint32_t>(p1) >> 16);
    ScriptedTag& t = Tag(tag);
    switch (msg) {
    case isis::PIX_CHOICE_GET_COUNT:
        if (t.countFailure) return t.countFailure;
        *reinterpret_cast<LONG*>(p2) = t.count;
        return 0;
    case isis::PIX_CHOICE_GET_LONG:
        // Index -1 asks for the minimum and -2 for the maximum; they must be handled before the
        // range check, which refuses negative indexes.
        if (index == -1 || index == -2) {
            *reinterpret_cast<LONG*>(p2) = index == -1 ? t.minimum : t.maximum;
            return 0;
        }
        if (index < 0 || index >= static_cast<int>(t.longs.size())) return kNoSuchIndex;
        *reinterpret_cast<LONG*>(p2) = t.longs[index];
        return 0;
    case isis::PIX_CHOICE_GET_RATIONAL: {
        if (index < 0 || index >= static_cast<int>(t.rationals.size())) return kNoSuchIndex;
        auto* value = reinterpret_cast<isis::Rational*>(p2);
        value->numerator = t.rationals[index].first;
        value->denominator = t.rationals[index].second;
        return 0;
    }
    case isis::PIX_CHOICE_GET_ASCII_LEN: {
        // A scripted length comes before the range check, so it can also answer for an index that
        // has no name. {0, 300} reports 300 whatever the name's length; a nonzero first number is
        // returned as the failure and leaves the output untouched.
        auto scripted = t.nameLengths.find(index);
        if (scripted != t.nameLengths.end()) {
            if (scripted->second.first != 0) return scripted->second.first;
            *reinterpret_cast<LONG*>(p2) = scripted->second.second;
            return 0;
        }
        if (index < 0 || index >= static_cast<int>(t.names.size())) return kNoSuchIndex;
        *reinterpret_cast<LONG*>(p2) = static_cast<LONG>(t.names[index].size());
        return 0;
    }
    case isis::PIX_CHOICE_GET_ASCII:
        if (index < 0 || index >= static_cast<int>(t.names.size())) return kNoSuchIndex;
        // Like the real answer: the whole name, whatever the buffer.
        std::strcpy(reinterpret_cast<char*>(p2), t.names[index].c_str());
        return 0;
    default:
        return kNoSuchIndex;
    }
}

int ScriptedDriver::DrvSend(WORD msg, LONG p1, LONG p2) {
    // Noted before the answer is worked out, so failed requests count in SentCount too.
    m_sent.emplace_back(msg, p1);
    const WORD tag = static_cast<WORD>(p1 & 0xFFFF);
    switch (msg) {
    case isis::PIX_TAG_GET_LONG: {
        ScriptedTag& t = Tag(tag);
        // A scripted failure returns before the output is written, so the caller keeps whatever
        // its variable held.
        if (t.readFailure) return t.readFailure;
        *reinterpret_cast<LONG*>(p2) = t.value;
        return 0;
    }
    case isis::PIX_TAG_GET_RATIONAL: {
        ScriptedTag& t = Tag(tag);
        if (t.readFailure) return t.readFailure;
        auto* value = reinterpret_cast<isis::Rational*>(p2);
        value->numerator = t.numerator;
        value->denominator = t.denominator;
        return 0;
    }
    case isis::PIX_TAG_GET_ASCII: {
        ScriptedTag& t = Tag(tag);
        if (t.readFailure) return t.readFailure;
        const size_t room = static_cast<uint32_t>(p1) >> 16;
        // The room is the high word of the first argument. Zero is refused here because room - 1
        // would wrap round to a huge copy length.
        if (room == 0) return -4433;
        std::strncpy(reinterpret_cast<char*>(p2), t.text.c_str(), room - 1);
        return 0;
    }
    case isis::PIX_TAG_SET_LONG:
        // The value itself travels in p2, while the text and rational messages pass a pointer
        // there. Nothing is checked against the offered choices.
        Tag(tag).value = p2;
        m_record.push_back("801(" + std::to_string(tag) + ", " + std::to_string(p2) + ")");
        return 0;
    case isis::PIX_TAG_SET_ASCII: {
        const char* text = reinterpret_cast<const char*>(p2);
        // A null text is stored and recorded as an empty one.
        Tag(tag).text = text ? text : "";
        m_record.push_back("800(" + std::to_string(tag) + ", " + Tag(tag).text + ")");
        return 0;
    }
    case isis::PIX_TAG_SET_RATIONAL: {
        const auto* value = reinterpret_cast<const isis::Rational*>(p2);
        Tag(tag).numerator = value->numerator;
        Tag(tag).denominator = value->denominator;
        m_record.push_back("802(" + std::to_string(tag) + ", " + std::to_string(value->numerator) + "/" +
                           std::to_string(value->denominator) + ")");
        return 0;
    }
    default:
        return Choice(msg, p1, p2);
    }
}

}  // namespace orvtest
