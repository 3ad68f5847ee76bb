#include "NvmCodec.h"

#include <utility>

namespace kestrel {

namespace {

// Offsets of the record's multi-byte fields; everything else is copied as read.
constexpr int kNvm32Fields[] = {0, 4, 8, 12, 97};
constexpr int kNvm16Fields[] = {16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42,
                                70, 72, 85, 87, 89, 91, 93, 95};

}  // namespace

void SwapNvmFields(uint8_t* record) {
    for (int offset : kNvm32Fields) {
        std::swap(record[offset], record[offset + 3]);
        std::swap(record[offset + 1], record[offset + 2]);
    }
    for (int offset : kNvm16Fields) std::swap(record[offset], record[offset + 1]);
}

bool PlanEdgeData(const uint16_t* record, uint32_t kind, EdgeDataPlan& plan) {
    // NVM byte address and the record's value indexes for each kind.
    switch (kind) {
        case 0: plan = {16, record[0], record[1]}; return true;
        case 1: plan = {20, record[2], record[4]}; return true;
        case 5: plan = {24, record[3], record[5]}; return true;
        default: return false;
    }
}

}  // namespace kestrel
