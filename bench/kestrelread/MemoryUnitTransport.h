// A transport to a simulated unit inside the process, whose image READs copy
// from a page rendered beforehand: what a scan costs then is the driver's own
// work (its reading thread, the ring, ReadScan's resampling and smoothing).
#pragma once

#include "DeviceTransport.h"
#include "UnitCore.h"

namespace kestrelbench {

class CMemoryUnitTransport : public kestrel::CDeviceTransport {
public:
    explicit CMemoryUnitTransport(plt470sim::UnitConfig config = plt470sim::UnitConfig());

    int GetInterfaceType() override { return 1; }  // as the USB transport
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) override;
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;

    // Renders every line of the window last set; false without a window.
    bool PreparePage();

private:
    int Run(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* out, uint32_t outLength, uint8_t* in,
            uint32_t inLength);

    plt470sim::UnitCore m_unit;
    plt470sim::Bytes m_page;
    uint64_t m_cursor = 0;
};

}  // namespace kestrelbench
