// The first model's ramp tables: byte tables that fall from a start value
// towards an end value along an exponential curve, then stay flat, with a sum
// padded to the device's cycle. The device describes each in a 24-byte record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace kestrel {

constexpr uint32_t kRampRecordBytes = 24;
constexpr uint32_t kRampTableBytes = 1000;
constexpr uint32_t kRampMaxEntries = 999;  // the curve stops here, and so must a table

// The record as the host holds it (the device sends it big-endian).
struct RampTableInfo {
    uint16_t TableLength = 0;
    uint16_t FlatCount = 0;
    uint32_t StepUnit = 0;
    uint32_t Cycle = 0;
    uint16_t StartValue = 0;
    uint16_t EndValue = 0;
    uint8_t Skip = 0;
    uint8_t TableCount = 0;
};

RampTableInfo ParseRampTableInfo(const uint8_t* wire);
void StoreRampTableInfo(const RampTableInfo& info, uint8_t* wire);  // the device's side
// A record a table can be built from: an end value in (0, start], a flat part
// shorter than the table, a table that fits its 1000 bytes and a cycle to pad to.
bool IsValidRampRecord(const RampTableInfo& info);

class RampTable {
public:
    // Builds the table of a valid record; its first TableLength bytes are sent.
    const uint8_t* Build(const RampTableInfo& info);
    // The curve for factor `x`; returns the entries written.
    uint32_t GenerateRamp(float x);
    uint32_t SumRamp(uint32_t entries) const;
    void FitRampToCycle(uint32_t entries);

    const uint8_t* Data() const { return Table.data(); }

private:
    std::array<uint8_t, kRampTableBytes> Table{};
    uint32_t StepUnit = 0;
    uint32_t Cycle = 0;
    uint16_t StartValue = 0;
    uint16_t EndValue = 0;
};

// The exchange before a scan: each table's record is read (qualifier 0), and
// every table not skipped is built and sent with its index as qualifier (the
// send's result is not looked at). False when a read fails or a record is
// invalid; a first record with no tables loads nothing and succeeds.
using RampRecordReader = std::function<bool(uint8_t* record)>;
using RampTableSender = std::function<void(uint16_t index, const uint8_t* table, uint32_t length)>;
bool ExchangeRampTables(RampTable& table, const RampRecordReader& read, const RampTableSender& send);

}  // namespace kestrel
