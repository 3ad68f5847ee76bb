// The unit keeps its NVM record big-endian; the API exchanges it in host order.
#pragma once

#include <cstdint>

namespace kestrel {

constexpr uint32_t kNvmBytes = 128;

// Swaps the record's multi-byte fields in place; serves in either direction.
void SwapNvmFields(uint8_t* record /* 128 bytes */);

// The two 16-bit values of one kind of edge data and the NVM address they go to.
struct EdgeDataPlan {
    uint16_t address;
    uint16_t first;
    uint16_t second;
};
// False for a kind that has no edge data (only 0, 1 and 5 have).
bool PlanEdgeData(const uint16_t* record, uint32_t kind, EdgeDataPlan& plan);

}  // namespace kestrel
