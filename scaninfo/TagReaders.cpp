/*
 * Reads and sets scanner tags by sending messages to the driver adapter; a read passes the address
 * of a local for the driver to fill. The feeder-side readers build a short-lived Driver2 that
 * queries the interface and releases it at scope end, while the other functions use a pointer the
 * caller already holds. A non-zero result means failure: the readers log it and fall back to a
 * default, an empty value or false, and TagSetFeederWindow hands the code back.
 */
#include "TagReaders.h"

#include <new>
#include <vector>

#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::tags {

namespace {

using isis::MakeTagArg;

constexpr uint16_t kAsciiAnswerChars = 1024;  // what the dither name may fill
// Stands in the high half, where a value's index would be: with tag 1280 (0x500) the argument
// becomes 0xFFFE0500.
constexpr uint32_t kLimitIndex = 0xFFFE0000u; // choice index of a tag's upper limit
constexpr int32_t kValueCountMax = 65536;       // values one tag call can name: 16-bit indexes

// The message argument is a LONG, so the address must fit in 32 bits, as it does in a 32-bit
// process.
LONG AsArg(void* pointer) { return static_cast<LONG>(reinterpret_cast<intptr_t>(pointer)); }

}  // namespace

// On failure m_driver2 stays null and query_result tells why: E_POINTER for a null driver, the
// query's own code, or E_NOINTERFACE when the query succeeds without giving a pointer.
Driver2::Driver2(IUnknown* driver) {
    if (!driver) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(m_hr), __FILE_NAME__, __LINE__);
        return;
    }
    void* out = nullptr;
    m_hr = driver->QueryInterface(IID_IOrvSDKDriverC2, &out);
    if (FAILED(m_hr) || !out) {
        LogError("error 0x%x %s %d", static_cast<unsigned>(m_hr), __FILE_NAME__, __LINE__);
        m_driver2 = nullptr;
        if (SUCCEEDED(m_hr)) m_hr = E_NOINTERFACE;
        return;
    }
    m_driver2 = static_cast<IOrvSDKDriverC2*>(out);
}

Driver2::~Driver2() {
    // Gives back the reference that QueryInterface took.
    if (m_driver2) m_driver2->Release();
}

int32_t TagGetLong(IUnknown* driver, uint16_t tag, uint16_t index, int32_t def) {
    Driver2 driver2(driver);
    if (!driver2) return def;
    LONG value = 0;
    const int rc = driver2->DrvSendFeeder(isis::PIX_TAG_GET_LONG, MakeTagArg(tag, index), AsArg(&value));
    if (rc != 0) {
        LogError("TagGetLong error %d", rc);
        return def;
    }
    return value;
}

std::string TagGetAscii(IUnknown* driver) {
    Driver2 driver2(driver);
    if (!driver2) return {};
    // One byte more than the answer may fill, so that a full answer still ends.
    std::vector<char> buffer;
    try {
        buffer.assign(kAsciiAnswerChars + 1, '\0');
    } catch (const std::bad_alloc&) {
        throw isis::kOutOfMemory;
    }
    // The index half of the argument carries the room for the answer, 1024 characters, instead of
    // a value's index.
    const int rc = driver2->DrvSendFeeder(isis::PIX_TAG_GET_ASCII, MakeTagArg(isis::TAG_DITHER, kAsciiAnswerChars),
                                          AsArg(buffer.data()));
    if (rc != 0) {
        LogError("TagGetAscii error %d", rc);
        return {};
    }
    buffer[kAsciiAnswerChars] = '\0';
    return std::string(buffer.data());
}

int32_t TagGetLengthEx(IUnknown* driver, uint16_t tag) {
    Driver2 driver2(driver);
    if (!driver2) return 0;
    LONG count = 0;
    const int rc = driver2->DrvSendFeeder(isis::PIX_TAG_GET_LENGTH, tag, AsArg(&count));
    if (rc != 0) {
        LogError("TagGetLengthEx error %d", rc);
        return 0;
    }
    // The readers ask each value by its 16-bit index: a longer list cannot be read.
    if (count > kValueCountMax) {
        LogError("TagGetLengthEx error %d", static_cast<int>(count));
        return 0;
    }
    return count;
}

bool TagGetLimit(IUnknown* driver, uint16_t tag, int32_t* limit) {
    Driver2 driver2(driver);
    if (!driver2) return false;
    LONG value = 0;
    const int rc = driver2->DrvSendFeeder(isis::PIX_CHOICE_GET_LONG, static_cast<LONG>(kLimitIndex | tag), AsArg(&value));
    if (rc != 0) {
        LogError("TagGetLong error %d", rc);
        return false;
    }
    *limit = value;
    return true;
}

// The new value travels in the argument itself, not by address. driver2 is used unchecked, so it
// must not be null.
int TagSetFeederWindow(IOrvSDKDriverC2* driver2, int32_t window) {
    return driver2->DrvSendFeeder(isis::PIX_TAG_SET_LONG, isis::TAG_WINDOW, window);
}

int32_t DrvGetLong(IOrvSDKDriverC* driver, uint16_t tag, int32_t def) {
    LONG value = 0;
    // The bare tag leaves the index half zero, so this reads value 0.
    const int rc = driver->DrvSend(isis::PIX_TAG_GET_LONG, tag, AsArg(&value));
    if (rc != 0) {
        LogError("TagGetLong error %d", rc);
        return def;
    }
    return value;
}

bool DrvGetRational(IOrvSDKDriverC* driver, uint16_t tag, isis::Rational* value) {
    // Read into a local first, so that a failed call cannot leave half a pair in *value.
    isis::Rational read = {0, 0};
    const int rc = driver->DrvSend(isis::PIX_TAG_GET_RATIONAL, tag, AsArg(&read));
    if (rc != 0) {
        LogError("TagGetRational error %d", rc);
        return false;
    }
    *value = read;
    return true;
}

// Unlike TagGetLimit, a failure gives def, which the caller cannot tell from a real limit of the
// same size.
int32_t DrvGetLimit(IOrvSDKDriverC* driver, uint16_t tag, int32_t def) {
    LONG value = 0;
    const int rc = driver->DrvSend(isis::PIX_CHOICE_GET_LONG, static_cast<LONG>(kLimitIndex | tag), AsArg(&value));
    if (rc != 0) {
        LogError("TagGetLong error %d", rc);
        return def;
    }
    return value;
}

}  // namespace orv::tags
