// Tag numbers the scan information reads that the shared ISIS tag list does not
// name. The rest come from orv/IsisTags.h.
#pragma once

#include <cstdint>

#include "orv/IsisTags.h"

namespace orv::almanac_tags {

constexpr uint16_t kAutoSizeLength = 1961;        // rational, the detected paper length
constexpr uint16_t kRemoveLamp = isis::TAG_COVER_OPENED_SCAN;  // 1958
constexpr uint16_t kEraseBackPage = 1918;
constexpr uint16_t kEraseBackPageLevel = 1919;
constexpr uint16_t kAutoOrientation = 1840;
constexpr uint16_t kDeskewSecondMethod = 1991;
constexpr uint16_t kBarcode = 1691;
constexpr uint16_t kBarcodeType = 1692;            // multi-valued
constexpr uint16_t kBarcodeCount = 1695;
constexpr uint16_t kBarcodeOrientation = 1746;     // multi-valued
constexpr uint16_t kBarcodeAreaX = 1752;
constexpr uint16_t kBarcodeAreaY = 1753;
constexpr uint16_t kBarcodeAreaXEnd = 5339;
constexpr uint16_t kBarcodeAreaYEnd = 5340;
constexpr uint16_t kBarcodeAreaOn = 5338;
constexpr uint16_t kRemoveBorder = 1821;
constexpr uint16_t kDeleteHole = 1891;
constexpr uint16_t kEdge = 5141;
constexpr uint16_t kEdgeLevel = 5142;
constexpr uint16_t kPageTypeLimit = 1921;
constexpr uint16_t kPageTypeParam = 1922;
constexpr uint16_t kPageTypeParam2Low = 1967;
constexpr uint16_t kPageTypeParam2High = 1968;
constexpr uint16_t kGammaTable1387 = 1387;
constexpr uint16_t kGammaTable1384 = 1384;
constexpr uint16_t kGammaTable1385 = 1385;
constexpr uint16_t kGammaTable1386 = 1386;
constexpr uint16_t kJpegQuality = 4992;
constexpr uint16_t kBackgroundSmoothing = 1981;
constexpr uint16_t kBinaryFilterLevel = 1982;
constexpr uint16_t kNotchErase = 5145;
constexpr uint16_t kDotErase = 5144;
// Barcode option switches (one symbology family per value key).
constexpr uint16_t kBarcodeOpt5343 = 5343, kBarcodeOpt5344 = 5344;
constexpr uint16_t kBarcodeOpt5346 = 5346, kBarcodeOpt5347 = 5347;
constexpr uint16_t kBarcodeOpt5348 = 5348, kBarcodeOpt5349 = 5349;
constexpr uint16_t kBarcodeOpt5352 = 5352, kBarcodeOpt5353 = 5353, kBarcodeOpt5354 = 5354, kBarcodeOpt5355 = 5355;
constexpr uint16_t kBarcodeOpt5357 = 5357, kBarcodeOpt5358 = 5358, kBarcodeOpt5359 = 5359;
constexpr uint16_t kBarcodeCheck5365 = 5365;
constexpr uint16_t kBarcodeCheck5366 = 5366;

// The choice index of a tag's upper limit (high word of the first argument).
constexpr int32_t kLimitOf(uint16_t tag) { return static_cast<int32_t>(0xFFFE0000u | tag); }

}  // namespace orv::almanac_tags
