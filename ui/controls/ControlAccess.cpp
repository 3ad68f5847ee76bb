/*
 * Turns typed reads and writes of tags and their choices into messages to the driver of a UI
 * object. The calls that talk to the driver go through Send, which supplies an error code when
 * there is no driver and logs failed reads. The readers then replace a failed result with a fixed
 * value, so callers that need to tell a real 0 from a failure must use the variants that also
 * return the result.
 */
#include "ControlAccess.h"

#include <vector>

#include "InfoLog.h"
#include "UICtrl.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace orv::ui {

namespace {

constexpr int kNoDriver = -4433;
constexpr LONG kLongestName = 1023;  // a page size name longer than this is no name

int Send(COrvUICtrl* ui, WORD msg, LONG p1, LONG p2, int line) {
    IOrvSDKDriverC2* driver = ui ? ui->driver() : nullptr;
    const int result = driver ? driver->DrvSend(msg, p1, p2) : kNoDriver;
    if (result != 0 && line != 0) LogError("error %d %s %d", result, "functions", line);
    return result;
}

// Packs the index into the high word and the tag into the low word: index 2 with tag 1958 (0x07A6)
// gives 0x000207A6. Index -1 becomes 0xFFFF in the high word and -2 becomes 0xFFFE; the unsigned
// cast keeps the shift well defined for them.
LONG ChoiceArgument(WORD tag, int index) { return static_cast<LONG>((static_cast<uint32_t>(index) << 16) | tag); }

}  // namespace

bool HasDriver(COrvUICtrl* ui) { return ui && ui->driver(); }

LongRead ReadTagLong(COrvUICtrl* ui, WORD tag) {
    LONG value = 0;
    // The driver writes through an address carried in a LONG, so this needs 32-bit pointers.
    const int result = Send(ui, isis::PIX_TAG_GET_LONG, tag, reinterpret_cast<LONG>(&value), __LINE__);
    return {result, result == 0 ? value : 0};
}

LONG TagLong(COrvUICtrl* ui, WORD tag) { return ReadTagLong(ui, tag).value; }

std::string TagAscii(COrvUICtrl* ui, WORD tag) {
    char buffer[514] = {};
    // The high word tells the driver the buffer's size, here 514.
    const LONG first = static_cast<LONG>((static_cast<uint32_t>(sizeof buffer) << 16) | tag);
    if (Send(ui, isis::PIX_TAG_GET_ASCII, first, reinterpret_cast<LONG>(buffer), __LINE__) != 0) return {};
    // Ends the text even if the driver filled the whole buffer.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

RationalRead TagRational(COrvUICtrl* ui, WORD tag) {
    // The denominator is 0 after a failure, so callers must test it or the result before dividing.
    isis::Rational value{1, 0};
    const int result = Send(ui, isis::PIX_TAG_GET_RATIONAL, tag, reinterpret_cast<LONG>(&value), __LINE__);
    if (result != 0) return {result, 1, 0};
    return {result, value.numerator, value.denominator};
}

LongRead ReadChoiceCount(COrvUICtrl* ui, WORD tag) {
    LONG count = 0;
    const int result = Send(ui, isis::PIX_CHOICE_GET_COUNT, tag, reinterpret_cast<LONG>(&count), __LINE__);
    // Drops the high word: 0x00010003 counts as 3.
    return {result, result == 0 ? static_cast<LONG>(count & 0xFFFF) : 0};
}

int ChoiceCount(COrvUICtrl* ui, WORD tag) { return ReadChoiceCount(ui, tag).value; }

LONG ChoiceLong(COrvUICtrl* ui, WORD tag, int index) {
    LONG value = 0;
    const int result =
        Send(ui, isis::PIX_CHOICE_GET_LONG, ChoiceArgument(tag, index), reinterpret_cast<LONG>(&value), __LINE__);
    return result == 0 ? value : 0;
}

RationalRead ChoiceRational(COrvUICtrl* ui, WORD tag, int index) {
    isis::Rational value{1, 0};
    const int result =
        Send(ui, isis::PIX_CHOICE_GET_RATIONAL, ChoiceArgument(tag, index), reinterpret_cast<LONG>(&value), __LINE__);
    if (result != 0) return {result, 1, 0};
    return {result, value.numerator, value.denominator};
}

std::string PageSizeChoiceName(COrvUICtrl* ui, int index) {
    const LONG choice = ChoiceArgument(isis::TAG_PAGESIZE, index);
    LONG length = 0;
    if (Send(ui, isis::PIX_CHOICE_GET_ASCII_LEN, choice, reinterpret_cast<LONG>(&length), __LINE__) != 0) return {};
    // The fetch carries no size: only a length that can be a name is trusted.
    if (length < 0 || length > kLongestName) return {};
    // One byte more than the reported length leaves room for the terminator, and keeps data()
    // usable for a length of 0.
    std::vector<char> name(static_cast<size_t>(length) + 1, '\0');
    if (Send(ui, isis::PIX_CHOICE_GET_ASCII, choice, reinterpret_cast<LONG>(name.data()), __LINE__) != 0) return {};
    name.back() = '\0';
    return name.data();
}

int SetTagLong(COrvUICtrl* ui, WORD tag, LONG value) {
    return Send(ui, isis::PIX_TAG_SET_LONG, tag, value, 0);
}

int SetTagAscii(COrvUICtrl* ui, WORD tag, const char* text) {
    return Send(ui, isis::PIX_TAG_SET_ASCII, tag, reinterpret_cast<LONG>(text), 0);
}

int SetTagRational(COrvUICtrl* ui, WORD tag, LONG numerator, LONG denominator) {
    isis::Rational value{numerator, denominator};
    return Send(ui, isis::PIX_TAG_SET_RATIONAL, tag, reinterpret_cast<LONG>(&value), 0);
}

std::string Translate(COrvUICtrl* ui, const char* text) { return TranslateUIText(ui, text); }

const ORVUISHOWPARAM& ShowRequest(COrvUICtrl* ui) {
    static const ORVUISHOWPARAM kNone{};
    return ui ? ui->showBlock() : kNone;
}

bool IsSeparationSavingOn() { return IsSeparationSavingEnabled(); }

}  // namespace orv::ui
