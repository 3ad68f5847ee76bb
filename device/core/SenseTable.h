// The unit's sense codes and the driver's error and detail numbers for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrel {

constexpr int32_t kFromSenseKey = -1;  // the cell keeps the sense key's number

struct SenseKeyRow {
    uint8_t key;
    int32_t error;
    int32_t detail;
    bool final;  // the ASC/ASCQ rows do not apply
};

struct SenseCodeRow {
    uint8_t asc;
    uint8_t ascq;
    int32_t error;   // or kFromSenseKey
    int32_t detail;  // or kFromSenseKey
};

// Keys not listed map to kUnlistedSenseKey.
extern const SenseKeyRow kSenseKeyRows[];
extern const size_t kSenseKeyRowCount;
extern const SenseKeyRow kUnlistedSenseKey;

extern const SenseCodeRow kSenseCodeRows[];
extern const size_t kSenseCodeRowCount;

}  // namespace kestrel
