// SDK_DRIVERC: every ISIS message through the core, and device failures
// turned into ISIS codes.
#include "BaseDriverCallBack.h"
#include "MessageTrace.h"
#include "SDKDriver.h"
#include "SenseErrorMap.h"

namespace orv::pxn {

int SDK_DRIVERC::HandleMessage(uint32_t hDriver, uint16_t msg, int32_t p1, int32_t p2) {
    TraceMessageIn(hDriver, msg, p1, p2);
    int result;
    if (m_isis) {
        const int32_t args[4] = {static_cast<int32_t>(hDriver), msg, p1, p2};
        // Lives on the stack with its arguments, so it is valid only until m_isis returns from
        // this call.
        CBaseHandleMessageCallBack next(this, args);
        result = m_isis->HandleMessage(msg, p1, p2, &next);
    } else {
        result = SDKBaseClassC::HandleMessage(hDriver, msg, p1, p2);
    }
    TraceMessageOut(msg, p1, p2, result);
    return result;
}

void SDK_DRIVERC::CheckCommandStatus(int result, const uint8_t* status) {
    try {
        SDKDriverBaseC::CheckCommandStatus(result, status);
    } catch (int code) {
        // Only a command status failure has sense data to translate; other codes pass through
        // unchanged.
        if (code != kit::kErrCommandStatus) throw;
        uint8_t bytes[kit::kSenseBytesMax] = {};
        const int n = GetSenseBytes(bytes, static_cast<int>(sizeof bytes));
        // When no sense bytes came back the length is 0, not a negative count turned into a huge
        // size.
        const SenseData sense = SenseData::FromBytes(bytes, n > 0 ? static_cast<size_t>(n) : 0);
        // Tested before the mapping, so an incorrect length is reported as such whatever the sense
        // key says.
        if (sense.ILI) throw kSenseIncorrectLength;
        ThrowMappedSenseError(sense.SenseKey, sense.wSenseCodeQualifier);
    }
}

}  // namespace orv::pxn
