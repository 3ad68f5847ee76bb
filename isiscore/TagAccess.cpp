/*
 * Turns the DrvSend messages for reading and writing tags into typed calls on a feeder, a flatbed
 * or a driver. A CTagTarget carries the chosen device, and its Send picks the interface to call.
 * Reads go through Ask, which hands the device the address of a local variable or buffer; a
 * missing target or a nonzero result becomes a fallback, zero or empty text. Writes call Send
 * themselves and return its result code. No answer is kept here, so a repeated read asks the
 * device again.
 */
#include "TagAccess.h"

#include <vector>

#include "InfoLog.h"
#include "MessageDispatch.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "SourceName.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr WORD kAsciiBufferChars = 514;     // text of a tag read in one piece
constexpr WORD kTypeFallback = kTagTypeLong;
constexpr WORD kTagUser23Buttons = 1818;    // TAG_USER23: the button bits

// Sends with the address of the answer; logs a failure of a present target.
// True on success.
bool Ask(const CTagTarget& target, WORD msg, LONG p1, void* answer) {
    // A missing target fails without a log entry, so callers may probe a device that is not there;
    // only a nonzero result from a present one is logged.
    if (!target.Present()) return false;
    int result = target.Send(msg, p1, static_cast<LONG>(reinterpret_cast<LONG_PTR>(answer)));
    if (result == 0) return true;
    LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
    return false;
}

}  // namespace

CTagTarget CTagTarget::Feeder(IOrvHopper* feeder) {
    CTagTarget target;
    target.m_feeder = feeder;
    return target;
}

CTagTarget CTagTarget::Flatbed(IOrvGlassbed* flatbed) {
    CTagTarget target;
    target.m_flatbed = flatbed;
    return target;
}

CTagTarget CTagTarget::Driver(IOrvSDKDriverC* driver) {
    CTagTarget target;
    target.m_driver = driver;
    return target;
}

// Each factory sets one pointer, so the order of these tests matters only if a target ever held
// several. With none set the result is kBadArgument, which callers treat like any other failed
// call.
int CTagTarget::Send(WORD msg, LONG p1, LONG p2) const {
    if (m_feeder) return m_feeder->DrvSend(msg, p1, p2);
    if (m_flatbed) return m_flatbed->DrvSend(msg, p1, p2);
    if (m_driver) return m_driver->DrvSend(msg, p1, p2);
    return kBadArgument;
}

namespace {

// The answer to `msg` at the address of a value preset to `preset`; the
// preset when the target is missing or the call fails.
template <typename T>
T AskOr(const CTagTarget& target, WORD msg, LONG p1, T preset) {
    T value = preset;
    // The preset is returned on failure even when the device wrote something into value before it
    // gave its error.
    return Ask(target, msg, p1, &value) ? value : preset;
}

// A host's text length is checked before a buffer is made for it: a length
// past the longest text a tag holds is a bad answer, not an allocation.
bool TextLengthHeld(LONG length) { return length > 0 && length <= kAsciiBufferChars; }

}  // namespace

LONG DeviceGetLong(const CTagTarget& device, WORD tag, WORD index, LONG fallback) {
    return AskOr(device, PIX_TAG_GET_LONG, MakeTagArg(tag, index), fallback);
}

Rational DeviceGetRational(const CTagTarget& device, WORD tag, Rational fallback) {
    return AskOr(device, PIX_TAG_GET_RATIONAL, tag, fallback);
}

// The buffer size, 514, goes out with the tag. The last byte is then forced to zero, so an answer
// that fills the whole buffer still ends as a string, with at most 513 characters.
std::string DeviceGetAscii(const CTagTarget& device, WORD tag) {
    std::vector<char> buffer(kAsciiBufferChars, '\0');
    if (!Ask(device, PIX_TAG_GET_ASCII, MakeTagArg(tag, kAsciiBufferChars), buffer.data())) return std::string();
    buffer.back() = '\0';
    return buffer.data();
}

// The value itself travels in the second parameter here, while the text and rational setters pass
// an address. A missing device gives kBadArgument without logging.
int DeviceSetLong(const CTagTarget& device, WORD tag, LONG value) {
    if (!device.Present()) return kBadArgument;
    int result = device.Send(PIX_TAG_SET_LONG, tag, value);
    if (result != 0) LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

int DeviceSetAscii(const CTagTarget& device, WORD tag, const std::string& text) {
    if (!device.Present()) return kBadArgument;
    int result = device.Send(PIX_TAG_SET_ASCII, tag, static_cast<LONG>(reinterpret_cast<LONG_PTR>(text.c_str())));
    if (result != 0) LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

// The address sent is that of this function's own copy of value, which is valid only until Send
// returns.
int DeviceSetRational(const CTagTarget& device, WORD tag, Rational value) {
    if (!device.Present()) return kBadArgument;
    int result = device.Send(PIX_TAG_SET_RATIONAL, tag, static_cast<LONG>(reinterpret_cast<LONG_PTR>(&value)));
    if (result != 0) LogHandlerResult(result, ORV_SOURCE_NAME, __LINE__);
    return result;
}

LONG DeviceGetLargest(const CTagTarget& device, WORD tag) {
    return AskOr<LONG>(device, PIX_CHOICE_GET_LONG, MakeTagArg(tag, kChoiceHigh), 0);
}

LONG DeviceGetTagCount(const CTagTarget& device) { return AskOr<LONG>(device, PIX_TAG_GET_LENGTH, 0, 0); }

// The answer is received in a LONG and then narrowed to a WORD; a device that gives none counts as
// having tags of type long.
WORD DeviceGetType(const CTagTarget& device, WORD tag) {
    return static_cast<WORD>(AskOr<LONG>(device, PIX_TAG_GET_TYPE, tag, kTypeFallback));
}

LONG DeviceGetScanAheadDefault(const CTagTarget& device) {
    return AskOr<LONG>(device, PIX_TAG_GET_LONG_DEF, TAG_SCANAHEAD, 0);
}

Rational DeviceGetXResolutionDefault(const CTagTarget& device, Rational fallback) {
    return AskOr(device, PIX_TAG_GET_RATIONAL_DEF, TAG_XRESOLUTION, fallback);
}

std::string DeviceGetPageSizeDefault(const CTagTarget& device) {
    LONG length = 0;
    if (!Ask(device, PIX_TAG_GET_LENGTH_DEF, TAG_PAGESIZE, &length)) return std::string();
    if (length == 0) {
        LogError("not enough memory %s %d", ORV_SOURCE_NAME, __LINE__);
        return std::string();
    }
    // The length must be 1 to 514 before it is narrowed to 16 bits for the request: 600 is logged
    // and gives empty text, 514 goes on.
    if (!TextLengthHeld(length)) {
        LogError("error %d %s %d", kBadArgument, ORV_SOURCE_NAME, __LINE__);
        return std::string();
    }
    std::vector<char> buffer(kAsciiBufferChars, '\0');
    if (!Ask(device, PIX_TAG_GET_ASCII_DEF, MakeTagArg(TAG_PAGESIZE, static_cast<uint16_t>(length)), buffer.data())) {
        return std::string();
    }
    buffer.back() = '\0';
    return buffer.data();
}

WORD DeviceGetXResolutionCount(const CTagTarget& device) {
    LONG count = 0;
    DeviceGetChoiceCount(device, TAG_XRESOLUTION, &count);
    return static_cast<WORD>(count);
}

// A failed read yields Rational{1, 0} and no error, so a caller that must notice failure has to
// recognise that value.
Rational DeviceGetXResolutionChoice(const CTagTarget& device, WORD index) {
    return AskOr(device, PIX_CHOICE_GET_RATIONAL, MakeTagArg(TAG_XRESOLUTION, index), Rational{1, 0});
}

std::string DeviceGetPageSizeChoice(const CTagTarget& device, WORD index) {
    LONG length = 0;
    // Asks for the length first, only to refuse a bad one: 513 is the longest accepted, 514 is
    // logged and gives empty text, and 0 still goes on to the read.
    if (!Ask(device, PIX_CHOICE_GET_ASCII_LEN, MakeTagArg(TAG_PAGESIZE, index), &length)) return std::string();
    // The length excludes the terminator; the choice read announces no
    // length, so its buffer is the longest text whatever the length said.
    if (length < 0 || length >= kAsciiBufferChars) {
        LogError("error %d %s %d", kBadArgument, ORV_SOURCE_NAME, __LINE__);
        return std::string();
    }
    std::vector<char> buffer(kAsciiBufferChars, '\0');
    if (!Ask(device, PIX_CHOICE_GET_ASCII, MakeTagArg(TAG_PAGESIZE, index), buffer.data())) return std::string();
    buffer.back() = '\0';
    return buffer.data();
}

// Count is written on both paths, 0 on failure; the return value tells a failed read from a device
// with no choices. The count is passed on unchecked, and ChoiceCountHeld is the range test for it.
bool DeviceGetChoiceCount(const CTagTarget& device, WORD tag, LONG* count) {
    LONG value = 0;
    const bool read = Ask(device, PIX_CHOICE_GET_COUNT, tag, &value);
    *count = read ? value : 0;
    return read;
}

bool ChoiceCountHeld(LONG count) { return count >= 0 && count <= kMostChoices; }

// Zero stands for a missing driver and a failed read as well as for a tag that holds zero.
LONG DriverGetLong(IOrvSDKDriverC* driver, WORD tag, WORD index) {
    return DeviceGetLong(CTagTarget::Driver(driver), tag, index, 0);
}

Rational DriverGetRational(IOrvSDKDriverC* driver, WORD tag, WORD index, Rational fallback) {
    return AskOr(CTagTarget::Driver(driver), PIX_TAG_GET_RATIONAL, MakeTagArg(tag, index), fallback);
}

std::string DriverGetAscii(IOrvSDKDriverC* driver, WORD tag) { return DeviceGetAscii(CTagTarget::Driver(driver), tag); }

LONG DriverGetLargest(IOrvSDKDriverC* driver, WORD tag) { return DeviceGetLargest(CTagTarget::Driver(driver), tag); }

LONG GetButtonState(IOrvGlassbed* flatbed) {
    return DeviceGetLong(CTagTarget::Flatbed(flatbed), kTagUser23Buttons, 0, 0);
}

}  // namespace orv::core
