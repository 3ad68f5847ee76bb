// The first of the other device models: the generic model that loads the
// device's ramp tables before each scan.
#pragma once

#include <vector>

#include "GenericScanner.h"
#include "RampTable.h"

namespace kestrel {

constexpr uint8_t kReadRampRecord = 0x6C;  // READ: a RampTableInfo; SEND: the table

class CScannerModel1 : public CGenericScanner {
public:
    CScannerModel1(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType);
    explicit CScannerModel1(std::unique_ptr<CDeviceTransport> transport);
    ~CScannerModel1() override;

    // Below 50 dpi with the low-resolution option the unit scans at 75 dpi and
    // the lines are averaged down (line art and halftone as gray, binarised after).
    BOOL SetScanParameter(orv::LldScanParameter* record) override;
    BOOL StartScan() override;
    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;

    // Reads each table's record and sends the tables not skipped; false when a
    // read fails or a record cannot make a table (no error number is set).
    bool LoadRampTables();

    // The debug dump switch: when on, StartScan creates the empty dump file
    // "kestrel\ScanDump.raw" in the temporary folder. Off unless a developer
    // (or a test) turns it on; the API has no way to.
    void SetDebugDump(bool on) { m_debugDump = on; }
    const uint8_t* BuildRampTable(const RampTableInfo& info) { return m_rampTable.Build(info); }
    uint32_t GenerateRamp(float factor) { return m_rampTable.GenerateRamp(factor); }
    uint32_t SumRamp(uint32_t entries) const { return m_rampTable.SumRamp(entries); }
    void FitRampToCycle(uint32_t entries) { m_rampTable.FitRampToCycle(entries); }

protected:
    // What SetScanParameter does after the generic checks; the window goes out once, here.
    BOOL SetModelWindow();
    // The generic start, then the resampling state of the low-resolution path.
    BOOL StartResampling();

    // Creates (or empties) the dump file; one that cannot be made is logged.
    void StartScanDump();

    RampTable m_rampTable;
    bool m_debugDump = false;
    // The low-resolution path: resampling on, and binarising after it.
    int32_t m_resampling = 0;
    int32_t m_binariseAfterResampling = 0;
    std::vector<uint8_t> m_lineBuffer;  // one device line, reduced across
    std::vector<uint8_t> m_grayLine;    // one requested gray line before binarising
};

}  // namespace kestrel
