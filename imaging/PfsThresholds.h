// The colour-judgement threshold table that page-type detection hands to
// orvip.dll, built from the [PFS_AUTO] "y_offset_table<L>" key of a level.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::PFS {

class COrvDetectColorOrGrayThresholdBuilder {
public:
    virtual ~COrvDetectColorOrGrayThresholdBuilder() = default;
    // False when the size is not 256 or the builder cannot build.
    virtual bool make_thresholds(uint8_t* table, size_t size) = 0;
};

class COstelColorOrGrayThreshold final : public COrvDetectColorOrGrayThresholdBuilder {
public:
    explicit COstelColorOrGrayThreshold(int32_t level) : m_level(level) {}
    // Fails for a level outside 1..7.
    bool make_thresholds(uint8_t* table, size_t size) override;

private:
    int32_t m_level;
};

}  // namespace orv::PFS
