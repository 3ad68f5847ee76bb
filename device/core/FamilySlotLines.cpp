/*
 * Turns slots of device lines into lines of the caller's size: enlarged if the plan asks for it,
 * resampled across and then down, and reduced to black and white for lineart. Prepare allocates
 * for the whole plan, StartPage restarts the vertical averaging, TakeSlot hands over a slot, and
 * NextLine is then called until it returns false. The averaging state runs on from slot to slot,
 * so a caller line may draw on two slots, and StartPage must come before a page's first slot.
 */
#include "FamilySlotLines.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kestrel {

namespace {
constexpr uint32_t kLineSlack = 100;  // bytes past a work line: the gray enlargement reads past its pixels
constexpr uint8_t kPadByte = 0xFF;    // white paper
}  // namespace

void FamilySlotLines::FitLine(uint8_t* out, uint32_t outBytes, const uint8_t* in, uint32_t inBytes,
                              uint32_t pixelBytes) {
    const uint32_t copied = std::min(inBytes, outBytes);
    std::memcpy(out, in, copied);
    if (copied == outBytes) return;
    if (pixelBytes == 0 || copied < pixelBytes) {
        // Packed bits are padded with zero; whole-byte pixels are padded white when not even one
        // came in to repeat.
        std::memset(out + copied, pixelBytes ? kPadByte : 0, outBytes - copied);
        return;
    }
    // Each byte copies the one a pixel earlier: with 3-byte pixels and 6 bytes in, bytes 6 to 8
    // repeat bytes 3 to 5.
    for (uint32_t at = copied; at < outBytes; ++at) out[at] = out[at - pixelBytes];
}

bool FamilySlotLines::Prepare(const ScanPathPlan& plan, uint32_t slotLines) {
    Free();
    m_plan = plan;
    const orv::LldScanParameter& w = plan.window;
    m_channels = w.ScanMode >= 3 ? 3 : 1;
    // Zero marks pixels smaller than a byte, whose lines are handled as plain bytes.
    m_pixelBytes = w.BitsPerPixel >= 8 ? m_channels : 0;
    m_repeat = plan.areaFactor ? EnlargeFactor(plan.areaFactor) : 1;
    const ScanValues values = DeriveScanValues(w, orv::LldScannerAbility{});
    m_enlarge.ScanMode = w.ScanMode;
    m_enlarge.Channels = values.channels;
    m_enlarge.SampleBits = values.bitClass;
    m_enlarge.InBytesPerLine = plan.deviceBytesPerLine;
    m_slotLines = slotLines;
    try {
        if (plan.areaFactor) {
            // The slot's lines x bytes x k squared, in whole enlarged lines, and one more.
            const uint64_t out = plan.enlarge.BytesPerLine ? plan.enlarge.BytesPerLine : 1;
            const uint64_t spread = uint64_t(slotLines) * plan.deviceBytesPerLine * plan.areaFactor / out + 1;
            // With 10 lines of 1000 bytes, an area factor of 4, a repeat of 2 and 2000 bytes out,
            // the spread is 21 lines against 20 repeated ones; the larger is used.
            const uint64_t lines = std::max<uint64_t>(spread, uint64_t(slotLines) * m_repeat);
            m_enlarged.assign(size_t(lines * out) + kLineSlack, 0);
        }
        if (plan.rescale) m_across.assign(size_t(m_channels) * plan.callerPixels + kLineSlack, 0);
        if (plan.lineartActive()) m_gray.assign(size_t(plan.callerPixels) + kLineSlack, 0);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

bool FamilySlotLines::StartPage() {
    m_next = nullptr;
    m_left = m_index = 0;
    if (!m_plan.rescale) return true;
    const bool colour = m_channels == 3;
    return InitAverageY(m_average, m_plan.resampleInputLines(), m_plan.callerLines, 8, colour ? 3 : 1,
                        colour ? 3u * m_plan.callerPixels : m_plan.callerPixels);
}

bool FamilySlotLines::TakeSlot(const uint8_t* data, uint32_t lines) {
    m_index = 0;
    m_next = nullptr;
    m_left = 0;
    // The enlarged buffer is sized for m_slotLines. The pending lines were cleared first, so after
    // a refusal NextLine returns false.
    if (lines > m_slotLines) return false;
    if (m_plan.areaFactor) {
        // Each device line once, widened: it stands for its k enlarged lines.
        const bool enlarged =
            EnlargeAcross(m_enlarged.data(), data, uint16_t(lines), m_plan.enlarge.Pixels, m_plan.areaFactor, m_enlarge);
        if (!enlarged) return false;
        m_next = m_enlarged.data();
        m_stride = m_plan.enlarge.BytesPerLine;
        m_left = lines * m_repeat;
        return true;
    }
    // No copy is made: `data` must stay valid until the slot's lines have been taken.
    m_next = data;
    m_stride = m_plan.deviceBytesPerLine;
    m_left = lines;
    return true;
}

void FamilySlotLines::Deliver(const uint8_t* line, uint8_t* out) {
    if (m_plan.lineartActive())
        BinarizeLine(out, line, kLineartThreshold, m_plan.callerPixels);
    else if (line != out)
        std::memcpy(out, line, m_plan.callerBytesPerLine);
}

bool FamilySlotLines::NextLine(uint8_t* out) {
    const ScanPathPlan& plan = m_plan;
    // Lineart needs a gray line first; otherwise the work goes straight into `out` and Deliver has
    // nothing to copy.
    uint8_t* target = plan.lineartActive() ? m_gray.data() : out;
    const uint32_t targetBytes = plan.lineartActive() ? plan.callerPixels : plan.callerBytesPerLine;
    while (m_left > 0) {
        const uint8_t* source = m_next;
        // The k lines of an enlarged device line are alike: the first one's
        // average across serves them all.
        const bool repeated = plan.areaFactor && m_index % m_repeat != 0;
        --m_left;
        const bool last = ++m_index % m_repeat == 0;  // of the k lines of a device line
        // `source` was taken before this step. With k = 2, indices 0 and 1 read the same line and
        // the pointer moves after the second.
        if (last) m_next += m_stride;
        uint32_t pixels = plan.areaFactor ? plan.enlarge.Pixels : plan.window.PixelNum;
        if (!plan.rescale) {
            const uint32_t bytes = m_pixelBytes ? pixels * m_pixelBytes : m_stride;
            FitLine(target, targetBytes, source, bytes, m_pixelBytes);
            Deliver(target, out);
            return true;
        }
        if (!plan.areaFactor) {
            source += size_t(plan.leftCut) * m_pixelBytes;
            pixels = plan.resampleInputPixels();
        }
        uint8_t* across = m_across.data();
        // With too few pixels to average, or when the averaging fails, the line is cut or padded
        // instead. Repeats reuse `m_across`, so nothing else may write to it in between.
        if (!repeated && (pixels < plan.callerPixels ||
                          !AverageLinesX(across, source, m_channels, 1, plan.callerPixels, uint16_t(pixels))))
            FitLine(across, plan.callerPixels * m_pixelBytes, source, pixels * m_pixelBytes, m_pixelBytes);
        // The lines between the first and the last of the k are taken as the
        // same line again; the last brings the averaging up to date.
        const bool again = repeated && !last;
        if (again ? AverageLineYAgain(m_average, across, target) : AverageLineY(m_average, across, target)) {
            Deliver(target, out);
            return true;
        }
    }
    // The slot is used up; input that has not yet completed a caller line waits in `m_average` for
    // the next slot.
    return false;
}

void FamilySlotLines::Free() {
    m_next = nullptr;
    m_left = m_index = 0;
    // Assigning new vectors gives the memory back, where clear() would keep the capacity.
    m_enlarged = std::vector<uint8_t>();
    m_across = std::vector<uint8_t>();
    m_gray = std::vector<uint8_t>();
    m_average = AverageYState();
}

}  // namespace kestrel
