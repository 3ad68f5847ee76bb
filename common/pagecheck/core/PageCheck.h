// The page check: a delivered page held against the unit's test page as
// designed (PageDesign), given what the road asked for. It compares, over a
// grid that covers the whole page, every point whose surroundings the design
// holds to one colour: levels within kLevelTolerance of the designed ones
// (the colour block within kColourBlockTolerance; JPEG pages further from
// edges and a little wider)
// (from kDarkLimit up; darker designed levels come back at most kDarkLimit:
// the sensor's raw levels 0 to 2 hold everything below it, one raw level
// there spanning more than 10 display levels), 1-bit points as ink or paper;
// and the marks' positions (paper edges, the block's frame, the text lines,
// the ramp, the barcode, the host's sheet marks) within one pixel at 300 dpi;
// and the page's size, bits, photometric interpretation and resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagecheck {

constexpr int kLevelTolerance = 10;
// The colour block: a colour page's channel is mixed by the driver's matrix
// with its neighbours' rounded 8-bit sensor levels (green loses 8 per cent of
// red), a gray page's level is the luma of three rounded sensor levels, and a
// sensor level there spans 5 to 11 display levels: the block comes back
// within this.
constexpr int kColourBlockTolerance = 18;
// JPEG pages: points this far from any edge (the 16-pixel blocks of the
// colour planes ring), levels within the tolerance and this much more.
constexpr int kJpegReach = 8;
constexpr int kJpegAllowance = 8;
constexpr int kDarkLimit = 48;
constexpr double kPositionTolerance = 1.0;  // pixels at 300 dpi
// A straightened page is a turned page resampled: its marks within this, its
// levels checked a little further from every edge.
constexpr int kDeskewPositionTolerance = 3;

enum class Mode { Colour, Gray, BlackWhite };

// What a road asked for.
struct Request {
    // The window on the glass, in 1/1200 inch, and its resolution.
    std::int32_t left = 0, top = 0;
    std::uint32_t xResolution = 300, yResolution = 300;
    // The page's size in pixels as asked (before any turn).
    std::uint32_t width = 0, length = 0;
    Mode mode = Mode::Colour;
    int turn = 0;         // degrees clockwise the page comes out turned by: 0, 90, 180, 270
    bool deskew = false;  // the page was laid turned and is straightened: found by its edges, size free
    bool rear = false;
    int sheet = 0;        // the host scanner's sheet marks on it (0: none)
};

// A decoded page as its file holds it.
struct Page {
    std::uint32_t width = 0, length = 0;
    unsigned samples = 0;  // 1 or 3
    unsigned bits = 0;     // bits a sample: 1 or 8
    int photometric = -1;  // TIFF 262: 0 white is zero, 1 black is zero, 2 RGB, 6 YCbCr; -1 none given
    double xResolution = 0, yResolution = 0;  // dpi, 0 none given
    bool lossy = false;
    std::vector<std::uint8_t> pixels;  // lines back to back; 1-bit lines packed, first pixel in the top bit, whole bytes
};

struct Verdict {
    bool right = true;
    int levelError = 0;          // largest difference from an allowed level
    double positionError = 0;    // largest, in pixels at 300 dpi
    std::size_t pointsChecked = 0, pointsWrong = 0, marksChecked = 0;
    std::vector<std::string> faults;  // what was wrong, the first of each kind with its place

    // "right: largest level error 6, largest position error 0.5 px at 300 dpi (N points, M marks)"
    std::string summary() const;
};

Verdict checkPage(const Page& page, const Request& request);

}  // namespace pagecheck
