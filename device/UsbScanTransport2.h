// The second transport set's USB transport: the first set's device file, with
// image READs that carry a 32-bit length and a data phase that reads on until
// the whole length has come.
#pragma once

#include "UsbScanTransport.h"

namespace kestrel {

class CUsbScanTransport2 : public CUsbScanTransport {
public:
    // Finds the unit as the first set does; throws DriverError 129 when none matches.
    CUsbScanTransport2(uint16_t vendorId, uint16_t productId);

    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer, uint32_t* residual) override;
    int Read10Ex(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier) override;
    int Send10Ex(uint8_t dataType, uint8_t byte3, uint16_t qualifier, uint32_t length, const uint8_t* data) override;

protected:
    CUsbScanTransport2() = default;
};

}  // namespace kestrel
