/*
 * Straighten checks the arguments, measures the skew and then either turns the page or copies it
 * unchanged. Every early exit after the null check goes through Copied, which pairs the copy with
 * the outcome to report. The depth is tested before the geometry, so a layout wrong in both
 * reports BadDepth.
 */
#include "Straighten.h"

#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "PageTurner.h"
#include "SkewFinder.h"

namespace skew {
namespace {

// Bytes of the whole page, or nothing when sync x length is no buffer size.
std::optional<size_t> PageBytes(const PageLayout& layout) {
    if (layout.sync <= 0 || layout.length <= 0) return std::nullopt;
    // Multiplied in 64 bits, where two positive 32-bit values cannot overflow; the next test
    // matters where size_t is narrower.
    const uint64_t bytes = uint64_t(layout.sync) * uint64_t(layout.length);
    if (bytes > uint64_t(SIZE_MAX)) return std::nullopt;
    return size_t(bytes);
}

Result Copied(const uint8_t* source, uint8_t* destination, const PageLayout& layout, Outcome outcome,
              double degrees = 0) {
    CopyPage(source, destination, layout);
    return {outcome, degrees};
}

bool Overlap(const uint8_t* a, const uint8_t* b, size_t bytes) { return a < b + bytes && b < a + bytes; }

}  // namespace

bool CopyPage(const uint8_t* source, uint8_t* destination, const PageLayout& layout) {
    const auto bytes = PageBytes(layout);
    if (!source || !destination || !bytes) return false;
    // memmove, because the buffers may overlap in part.
    if (source != destination) std::memmove(destination, source, *bytes);
    return true;
}

Result Straighten(const uint8_t* source, uint8_t* destination, const PageLayout& layout, const InkRule& rule) {
    if (!source || !destination) return {Outcome::BadBuffer, 0};
    if (!IsKnownDepth(layout.bpp)) return Copied(source, destination, layout, Outcome::BadDepth);
    if (!FitsLayout(layout) || !PageBytes(layout)) return Copied(source, destination, layout, Outcome::BadGeometry);
    const size_t bytes = *PageBytes(layout);
    try {
        const std::optional<double> skew = FindSkew(source, layout, rule);
        if (!skew) return Copied(source, destination, layout, Outcome::NothingToMeasure);
        if (std::fabs(*skew) < kStraightEnough)
            return Copied(source, destination, layout, Outcome::Straightened, *skew);
        if (Overlap(source, destination, bytes)) {
            // Turning reads source lines that earlier output lines may have overwritten, so
            // overlapping buffers need a private copy.
            const std::vector<uint8_t> original(source, source + bytes);
            TurnPage(original.data(), destination, layout, rule, *skew);
        } else {
            TurnPage(source, destination, layout, rule, *skew);
        }
        return {Outcome::Straightened, *skew};
    } catch (const std::bad_alloc&) {
        // The allocations come before the first write to the destination, so even a shared buffer
        // still holds the original page here.
        return Copied(source, destination, layout, Outcome::NoMemory);
    }
}

}  // namespace skew
