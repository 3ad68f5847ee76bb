/*
 * Chooses whether a page is processed in this process or spooled for another one, from its size in
 * bytes and a trial reservation of address space. DecidePageHolding first refuses what a 32-bit
 * count cannot express, then asks the setting, the colour rule and CheckPageFits in that order.
 * Sizes come from the scanner side of the scan information, the colour rule from the application
 * side.
 */
#include "PageHolding.h"

#include <windows.h>

#include <cstdint>

#include "BlockGeometry.h"
#include "FlatbedSettings.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogInfo;
namespace isis = orv::isis;

namespace glassbed {

namespace {

// Whole images of a page alive at once in the pipeline: scanned and processed.
constexpr int kPageCopies = 2;
constexpr int32_t kLargeColourDpi = 600;

int64_t PageBytes(orv::IOrvAlmanac* s) {
    const int64_t width = s->get_width(orv::ALMANAC_SCANNER, 0);
    const int64_t lines = s->get_length(orv::ALMANAC_SCANNER, 0);
    // The line bytes are widened before the multiplication, so a page above 2 GB shows its true
    // size to the limit checks.
    return static_cast<int64_t>(ScanLineBytes(static_cast<int32_t>(width), s->get_bpp(orv::ALMANAC_SCANNER))) * lines;
}

void LogPage(const char* what, orv::IOrvAlmanac* s, int64_t bytes) {
    LogError("a page of %lld bytes (%d x %d, %d bit) %s", static_cast<long long>(bytes),
             s->get_width(orv::ALMANAC_SCANNER, 0), s->get_length(orv::ALMANAC_SCANNER, 0),
             s->get_bpp(orv::ALMANAC_SCANNER), what);
}

}  // namespace

int CheckPageFits(orv::IOrvAlmanac* s) {
    const int64_t bytes = PageBytes(s);
    // The scanned page and the processed one are whole images at once, each
    // in one piece of the address space; both must find room together.
    bool fits = bytes > 0 && bytes <= INT32_MAX;
    void* held[kPageCopies] = {};
    for (int i = 0; fits && i < kPageCopies; ++i) {
        // Reserving takes address space without committing memory. The first region stays held
        // while the second is asked for; released early, a single free gap could pass for two.
        held[i] = VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_RESERVE, PAGE_NOACCESS);
        fits = held[i] != nullptr;
    }
    for (void* region : held)
        if (region) VirtualFree(region, 0, MEM_RELEASE);
    // A page without a positive size counts as fitting; nothing was reserved for it.
    if (fits || bytes <= 0) return 0;
    LogPage("cannot be held", s, bytes);
    return isis::kOutOfMemory;
}

bool IsLargeColourPage(orv::IOrvAlmanac* s) {
    return s->get_xres(orv::ALMANAC_APP) > kLargeColourDpi && s->get_spp(orv::ALMANAC_APP) == 3 &&
           s->get_value(orv::ALMANAC_APP, orv::AV_COMPRESSION_JPEG) == 0;
}

int DecidePageHolding(orv::IOrvAlmanac* s, PageHolding* holding) {
    *holding = PageHolding::InProcess;
    const int64_t bytes = PageBytes(s);
    if (bytes > INT32_MAX) {
        LogPage("cannot be delivered", s, bytes);
        return isis::kOutOfMemory;
    }
    // The trial reservation comes last, so it is skipped when an earlier rule decides. Its error
    // code only redirects the page, though its log line is still written.
    if (AlwaysOutprocess() || IsLargeColourPage(s) || CheckPageFits(s) != 0) {
        LogInfo("the page goes out of process");
        *holding = PageHolding::OutOfProcess;
    }
    return 0;
}

}  // namespace glassbed
