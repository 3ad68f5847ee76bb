// The tag calls of the scan information. The feeder-side readers go through
// IOrvSDKDriverC2 (queried per call and released again); the kit-side readers
// use the adapter's DrvSend. A failed read logs and gives the default.
#pragma once

#include <cstdint>
#include <string>

#include "orv/IsisTags.h"
#include "orv/OrvSDKDriver.h"

namespace orv::tags {

// The adapter's IOrvSDKDriverC2 for one scope; null (with the failure logged)
// when the adapter does not answer it.
class Driver2 {
public:
    explicit Driver2(IUnknown* driver);
    ~Driver2();
    Driver2(const Driver2&) = delete;
    Driver2& operator=(const Driver2&) = delete;

    IOrvSDKDriverC2* get() const { return m_driver2; }
    explicit operator bool() const { return m_driver2 != nullptr; }
    IOrvSDKDriverC2* operator->() const { return m_driver2; }
    HRESULT query_result() const { return m_hr; }

private:
    IOrvSDKDriverC2* m_driver2 = nullptr;
    HRESULT m_hr = E_POINTER;
};

// Feeder side: DrvSendFeeder(PIX_TAG_GET_LONG, index << 16 | tag).
int32_t TagGetLong(IUnknown* driver, uint16_t tag, uint16_t index = 0, int32_t def = 0);
// Feeder side: the dither name (tag 1280), empty on failure. Throws -4500
// when no memory is left for the answer.
std::string TagGetAscii(IUnknown* driver);
// Feeder side: the number of values of a multi-valued tag, 0 on failure and
// for a count past 65536 (the values are read by 16-bit index).
int32_t TagGetLengthEx(IUnknown* driver, uint16_t tag);
// Feeder side: the upper limit of a tag; false when it cannot be read.
bool TagGetLimit(IUnknown* driver, uint16_t tag, int32_t* limit);
// Feeder side TAG_WINDOW; the call's result.
int TagSetFeederWindow(IOrvSDKDriverC2* driver2, int32_t window);

// Kit side, through DrvSend.
int32_t DrvGetLong(IOrvSDKDriverC* driver, uint16_t tag, int32_t def);
// Numerator and denominator; false (and the pair untouched) on failure.
bool DrvGetRational(IOrvSDKDriverC* driver, uint16_t tag, isis::Rational* value);
// The upper limit of a tag through DrvSend; def on failure.
int32_t DrvGetLimit(IOrvSDKDriverC* driver, uint16_t tag, int32_t def);

}  // namespace orv::tags
