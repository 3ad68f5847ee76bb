// Single precision throughout, as the device's tables were made: the i686
// build keeps floats in SSE registers (-mfpmath=sse) so that both builds
// round every step to float, and nothing is fused (-ffp-contract=off).
#include "RampTable.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

namespace {
// Build searches for its factor between these two bounds, halving the gap until it is no wider
// than the precision, in at most 14 tries.
constexpr float kFactorHigh = 1.0f;
constexpr float kFactorLow = 0.001f;
constexpr float kFactorPrecision = 0.0001f;
}  // namespace

RampTableInfo ParseRampTableInfo(const uint8_t* wire) {
    RampTableInfo info;
    info.TableLength = LoadBe16(wire);
    info.FlatCount = LoadBe16(wire + 2);
    info.StepUnit = LoadBe32(wire + 4);
    info.Cycle = LoadBe32(wire + 8);
    info.StartValue = LoadBe16(wire + 12);
    info.EndValue = LoadBe16(wire + 14);
    info.Skip = wire[16];
    info.TableCount = wire[17];
    return info;
}

void StoreRampTableInfo(const RampTableInfo& info, uint8_t* wire) {
    std::memset(wire, 0, kRampRecordBytes);
    StoreBe16(wire, info.TableLength);
    StoreBe16(wire + 2, info.FlatCount);
    StoreBe32(wire + 4, info.StepUnit);
    StoreBe32(wire + 8, info.Cycle);
    StoreBe16(wire + 12, info.StartValue);
    StoreBe16(wire + 14, info.EndValue);
    wire[16] = info.Skip;
    wire[17] = info.TableCount;
}

// Build writes one entry past the table's length, so 999 is the longest length whose last write,
// at index 999, stays inside the array.
bool IsValidRampRecord(const RampTableInfo& info) {
    return info.EndValue != 0 && info.EndValue <= info.StartValue && info.TableLength > info.FlatCount &&
           info.TableLength < kRampTableBytes && info.Cycle != 0;
}

uint32_t RampTable::GenerateRamp(float x) {
    Table[0] = static_cast<uint8_t>(StartValue);
    const float end = EndValue;
    float e = StartValue;
    uint32_t last = StartValue, count = 1;
    // Each step removes the share x of the remaining distance, so a larger x gives fewer entries.
    // With start 20, end 16 and x 0.5 the entries are 20, 18, 17, 17, 16 and the count is 5.
    while (last != EndValue) {
        const float distance = e - end;
        const float fall = distance * x;
        e = e - fall;
        // e + 0.5 is exact in double; its integer part is what float would round towards.
        last = static_cast<uint32_t>(static_cast<double>(e) + 0.5);
        Table[count] = static_cast<uint8_t>(last);
        // The cap ends curves that fall too slowly and keeps the index inside Table.
        if (++count >= kRampMaxEntries) break;
    }
    return count;
}

uint32_t RampTable::SumRamp(uint32_t entries) const {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < entries && i < kRampTableBytes; ++i) sum += Table[i];
    return sum;
}

// Raises entries from the front so that sum times step unit approaches the next multiple of the
// cycle, as far as whole steps and the 255 cap allow. A sum of 1025 with step 2 and cycle 100
// leaves 50 over, so 25 is added; a first entry of 240 takes 15 and the rest moves on.
void RampTable::FitRampToCycle(uint32_t entries) {
    if (Cycle == 0) return;
    const uint32_t over = (SumRamp(entries) * StepUnit) % Cycle;
    if (over == 0) return;  // a remainder implies a nonzero step unit
    uint32_t extra = std::min<uint32_t>((Cycle - over) / StepUnit, 255);
    // The last entry is left as it is.
    for (uint32_t i = 0; i + 1 < entries && i < kRampTableBytes && extra > 0; ++i) {
        const uint32_t room = 255u - Table[i];
        if (room > extra) {
            Table[i] = static_cast<uint8_t>(Table[i] + extra);
            extra = 0;
        } else {
            Table[i] = 255;
            extra -= room;
        }
    }
}

// The returned pointer refers to this object's own array, which the next Build overwrites.
const uint8_t* RampTable::Build(const RampTableInfo& info) {
    Table.fill(0);
    StepUnit = info.StepUnit;
    Cycle = info.Cycle;
    StartValue = info.StartValue;
    EndValue = info.EndValue;
    if (!IsValidRampRecord(info)) return Table.data();
    // Length 10 and flat part 3 ask for 8 curve entries; the end value at index 7 is then
    // repeated, making three flat bytes.
    const uint16_t curve = static_cast<uint16_t>(info.TableLength - info.FlatCount + 1);
    float hi = kFactorHigh, lo = kFactorLow;
    while (hi - lo > kFactorPrecision) {
        const float mid = (hi + lo) / 2.0f;
        const uint32_t n = GenerateRamp(mid);
        if (n == curve) break;
        // Too many entries mean too slow a fall, so the factor must rise.
        if (n > curve)
            lo = mid;
        else
            hi = mid;
    }
    for (uint32_t i = curve - 1u; i < info.TableLength; ++i) Table[i + 1] = Table[i];
    FitRampToCycle(info.TableLength);
    // Must follow the fit, which works on values one above the bytes sent.
    for (uint32_t i = 0; i < info.TableLength; ++i) Table[i] = static_cast<uint8_t>(Table[i] - 1);
    return Table.data();
}

bool ExchangeRampTables(RampTable& table, const RampRecordReader& read, const RampTableSender& send) {
    uint32_t index = 0;
    uint32_t count = 0;
    do {
        uint8_t wire[kRampRecordBytes] = {};
        if (!read(wire)) return false;
        const RampTableInfo info = ParseRampTableInfo(wire);
        // Each record renews the count, so the latest one decides when the loop ends. Skipped
        // tables still need a valid record and use up an index.
        count = info.TableCount;
        if (count == 0) return true;
        if (!IsValidRampRecord(info)) return false;
        if (info.Skip == 0) send(static_cast<uint16_t>(index), table.Build(info), info.TableLength);
        ++index;
    } while (index < count);
    return true;
}

}  // namespace kestrel
