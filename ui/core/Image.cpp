/*
 * Builds an evenly gray image, filling the record first because the buffer's size comes from its
 * row bytes and line count.
 */
#include "Image.h"

#include <algorithm>

namespace orv::ui {

namespace {
constexpr int32_t kGrayResolution = 100;  // dots per inch
}  // namespace

void CImage::MakeGray(int32_t width, int32_t length, uint8_t level) {
    m_info = ImageRecord{};
    m_info.width = std::max(width, 0);
    m_info.length = std::max(length, 0);
    // Rounds up to whole groups of four bytes: 5 pixels take 8, 8 stay 8.
    m_info.bytesPerLine = (m_info.width + 3) / 4 * 4;
    m_info.bitsPerSample = 8;
    m_info.samplesPerPixel = 1;
    m_info.xResolution = m_info.yResolution = kGrayResolution;
    m_bits.assign(static_cast<size_t>(m_info.bytesPerLine) * static_cast<size_t>(m_info.length), level);
    m_info.imageBytes = static_cast<uint32_t>(m_bits.size());
}

}  // namespace orv::ui
