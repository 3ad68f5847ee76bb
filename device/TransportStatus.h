// The last failure of a transport, kept until the model's status operation reads it.
#pragma once

#include <cstdint>

#include "ErrorNumbers.h"

namespace kestrel {

class CTransportStatus {
public:
    virtual ~CTransportStatus() = default;

    uint8_t GetErrorCode() const { return ErrorCode; }
    void SetErrorCode(uint8_t code) { ErrorCode = code; }
    int32_t GetDetailCode() const { return DetailCode; }
    void SetDetailCode(int32_t code) { DetailCode = code; }
    void Reset() {
        ErrorCode = kErrStatusNone;
        DetailCode = kDetailNone;
    }

private:
    uint8_t ErrorCode = kErrStatusNone;
    int32_t DetailCode = kDetailNone;
};

}  // namespace kestrel
