/*
 * Turns a level of 1 to 7 into a 256-byte threshold table, with the offset coming from PFS.ini or,
 * failing that, from a default per level.
 */
#include "PfsThresholds.h"

#include <cstdio>

#include "PageTypeRules.h"
#include "PfsConfig.h"

namespace orv::PFS {

namespace {

constexpr double kDefaultOffsets[7] = {0.035, 0.08, 0.133, 0.18, 0.223, 0.28, 0.34};

}  // namespace

bool COstelColorOrGrayThreshold::make_thresholds(uint8_t* table, size_t size) {
    if (size != 256 || m_level < 1 || m_level > 7 || !table) return false;
    char key[32];
    snprintf(key, sizeof(key), "y_offset_table%d", m_level);
    // Level 3 reads "y_offset_table3" and falls back on index 2, 0.133.
    pagetype::ThresholdTable(ReadPfsDouble("PFS_AUTO", key, kDefaultOffsets[m_level - 1]), table);
    return true;
}

}  // namespace orv::PFS
