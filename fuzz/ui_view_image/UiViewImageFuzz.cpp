// The image view's view image and its visible part: any format, line
// length, part and target size.
//
// Input: a format (bits 1, 4, 8 or 16 per sample, 1 to 3 samples, the
// colour layout), a small image (width, length, line padding, which may fall
// short of the width), whether every byte is the same value, a part of it
// (which may reach outside), a target size and the smoothing switch; then a
// zoom and a centre. Properties: only 1 x 1, 8 x 1 and 8 x 3 are made, any
// other format or a part outside the image is 87; a made view has rows
// padded to 4 bytes and exactly its rows' bytes; a uniform grey or colour
// image stays that value wherever its part is not empty, but for the white
// of a smoothed, enlarged view's empty boxes; the visible part
// lies inside the image.
#include <algorithm>
#include <vector>

#include "FuzzInput.h"
#include "ViewImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::ui;
    orvfuzz::FuzzInput in(data, size);
    static const int32_t bitsChoices[] = {1, 4, 8, 16};
    ViewSource s;
    s.bitsPerSample = bitsChoices[in.U8() % 4];
    s.samplesPerPixel = 1 + in.U8() % 3;
    s.colourLayout = in.U8() % 2;
    s.width = in.U8() % 65;
    s.length = in.U8() % 65;
    const int64_t lineNeeds = s.bitsPerSample == 1 ? (s.width + 7) / 8 : int64_t{s.width} * s.samplesPerPixel;
    s.bytesPerLine = static_cast<int32_t>(std::max<int64_t>(0, lineNeeds + static_cast<int8_t>(in.U8()) % 8));
    const bool uniform = in.Bit();
    const uint8_t value = in.U8();
    std::vector<uint8_t> pixels(static_cast<size_t>(s.bytesPerLine) * s.length + 1, value);
    if (!uniform) {
        const std::vector<uint8_t> bytes = in.Bytes(pixels.size());
        std::copy(bytes.begin(), bytes.end(), pixels.begin());
    }
    s.pixels = pixels.data();
    ViewRect part;
    part.left = static_cast<int32_t>(in.U8() % 70) - 2;
    part.top = static_cast<int32_t>(in.U8() % 70) - 2;
    part.right = part.left + static_cast<int32_t>(in.U8() % 70);
    part.bottom = part.top + static_cast<int32_t>(in.U8() % 70);
    const int32_t width = static_cast<int32_t>(in.U8() % 130);
    const int32_t height = static_cast<int32_t>(in.U8() % 130);
    const bool smoothing = in.Bit();

    ViewImage view;
    const int rc = MakeViewImage(s, part, width, height, smoothing, &view);
    const bool supported = (s.bitsPerSample == 1 && s.samplesPerPixel == 1) ||
                           (s.bitsPerSample == 8 && (s.samplesPerPixel == 1 || s.samplesPerPixel == 3));
    const bool inside = part.left >= 0 && part.top >= 0 && part.right <= s.width && part.bottom <= s.length &&
                        s.bytesPerLine >= lineNeeds && width >= 1 && height >= 1;
    FUZZ_CHECK(rc == kViewOk || rc == kViewBadFormat || rc == kViewNoMemory);
    if (!supported || !inside) FUZZ_CHECK(rc == kViewBadFormat);
    if (rc == kViewOk) {
        FUZZ_CHECK(view.width == width && view.height == height);
        FUZZ_CHECK(view.bytesPerLine % 4 == 0);
        FUZZ_CHECK(view.pixels.size() == static_cast<size_t>(view.bytesPerLine) * height);
        const bool emptyPart = part.right == part.left || part.bottom == part.top;
        if (uniform && s.bitsPerSample == 8 && !emptyPart) {
            // A box of view pixel i of n over the part's w pixels covers [i*w/n, (i+1)*w/n);
            // smoothed, an empty one (the view larger than the part) is white.
            const int32_t w = part.right - part.left, h = part.bottom - part.top;
            const auto empty = [](int32_t i, int32_t n, int32_t size) {
                return int64_t{i} * size / n == int64_t{i + 1} * size / n;
            };
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width * s.samplesPerPixel; ++x) {
                    const bool white = smoothing && (empty(x / s.samplesPerPixel, width, w) || empty(y, height, h));
                    FUZZ_CHECK(view.pixels[static_cast<size_t>(y) * view.bytesPerLine + x] == (white ? 255 : value));
                }
        }
    }

    double zoom = ClampZoom(static_cast<double>(in.U32()) / 65536.0);
    zoom = FitZoom(zoom, s.width, s.length, in.U8() % 6, in.U16() % 4000, in.U16() % 4000);
    const ViewRect visible = VisibleRect(zoom, s.width, s.length, in.U16() % 4000, in.U16() % 4000,
                                         static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16()));
    FUZZ_CHECK(visible.left >= 0 && visible.top >= 0 && visible.left <= visible.right &&
               visible.top <= visible.bottom && visible.right <= std::max(s.width, 0) &&
               visible.bottom <= std::max(s.length, 0));
    return 0;
}
