// Where a page of the single-stream pipeline is held while it is processed.
// Page mode holds the page whole in this process twice (scanned, then
// processed), each in one piece of the 32-bit address space. A page that
// cannot be held that way, and a colour page above 600 dpi without JPEG (the
// large colour page that the driver stage spools rather than keep in memory),
// is read to a spool file in blocks and processed by the out-of-process host
// instead, so that it never sits whole in this process. Only a page whose
// bytes cannot be counted in 32 bits is refused, before the unit scans.
#pragma once

#include "orv/OrvAlmanac.h"

namespace glassbed {

enum class PageHolding { InProcess, OutOfProcess };

// 0 when the page of the scan information's merged side can be held whole in
// this process (scanned and processed at once), else -4500, logged.
int CheckPageFits(orv::IOrvAlmanac* scanInformation);

// A colour page of the current window above 600 dpi that is not compressed.
bool IsLargeColourPage(orv::IOrvAlmanac* scanInformation);

// 0 and how the page is held, or -4500 (logged) for a page that no holding
// can deliver.
int DecidePageHolding(orv::IOrvAlmanac* scanInformation, PageHolding* holding);

}  // namespace glassbed
