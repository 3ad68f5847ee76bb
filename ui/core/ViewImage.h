// The image view's arithmetic: the zoom that fits a window, the part of the
// image a window shows, and the view image made from that part (reduced
// with or without smoothing, or enlarged). Results are Win32 error numbers
// (0 success, 8 no memory, 87 an unsupported format).
// Portable: no Windows header.
#pragma once

#include <cstdint>
#include <vector>

namespace orv::ui {

constexpr int kViewOk = 0;
constexpr int kViewNoMemory = 8;
constexpr int kViewBadFormat = 87;

enum ZoomMode : int32_t { kZoomIn = 0, kZoomOut = 1, kZoomWidth = 2, kZoomHeight = 3, kZoomWhole = 4 };
constexpr double kZoomMax = 1024.0;
constexpr double kZoomMin = 0.00001;

// Mode 2 fits the width, 3 the height, 4 the whole image; any other mode keeps
// the current factor.
double FitZoom(double current, int32_t imageWidth, int32_t imageLength, int32_t mode, int32_t windowWidth,
               int32_t windowHeight);
// A factor kept between 0.00001 and 1024.
double ClampZoom(double factor);

struct ViewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The source rectangle a window shows at `factor` around the centre.
ViewRect VisibleRect(double factor, int32_t imageWidth, int32_t imageLength, int32_t windowWidth,
                     int32_t windowHeight, double centreX, double centreY);
// The centre kept where the visible part stays inside the image.
void ClampCentre(int32_t imageWidth, int32_t imageLength, int32_t visibleWidth, int32_t visibleHeight,
                 double* centreX, double* centreY);

// A page image in memory: 1 or 8 bits per sample, 1 or 3 samples; colour
// layout 1 holds the three planes of a line one after another.
struct ViewSource {
    const uint8_t* pixels = nullptr;
    int32_t width = 0, length = 0;
    int32_t bytesPerLine = 0;
    int32_t bitsPerSample = 8;
    int32_t samplesPerPixel = 1;
    int32_t colourLayout = 0;
};

// A view image: rows padded to 4 bytes; 1-bit rows have set bits black.
struct ViewImage {
    int32_t width = 0, height = 0;
    int32_t bitsPerSample = 8, samplesPerPixel = 1;
    int32_t bytesPerLine = 0;
    std::vector<uint8_t> pixels;
};

// The part `from` of `source` made into a `width` by `height` view image.
// Box sums are 64-bit; a box of area 0 counts as white (255).
int MakeViewImage(const ViewSource& source, const ViewRect& from, int32_t width, int32_t height, bool smoothing,
                  ViewImage* out);

}  // namespace orv::ui
