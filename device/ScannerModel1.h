// The first of the other device models: the generic model that loads the
// device's ramp tables before each scan.
#pragma once

#include "GenericScanner.h"
#include "RampTable.h"

namespace kestrel {

constexpr uint8_t kReadRampRecord = 0x6C;  // READ: a RampTableInfo; SEND: the table

class CScannerModel1 : public CGenericScanner {
public:
    CScannerModel1(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType);
    explicit CScannerModel1(std::unique_ptr<CDeviceTransport> transport);

    // Reads each table's record and sends the tables not skipped; false when a
    // read fails or a record cannot make a table (no error number is set).
    bool LoadRampTables();
    const uint8_t* BuildRampTable(const RampTableInfo& info) { return m_rampTable.Build(info); }
    uint32_t GenerateRamp(float factor) { return m_rampTable.GenerateRamp(factor); }
    uint32_t SumRamp(uint32_t entries) const { return m_rampTable.SumRamp(entries); }
    void FitRampToCycle(uint32_t entries) { m_rampTable.FitRampToCycle(entries); }

protected:
    RampTable m_rampTable;
    // The low-resolution path: resampling on, and binarising after it.
    int32_t m_resampling = 0;
    int32_t m_binariseAfterResampling = 0;
};

}  // namespace kestrel
