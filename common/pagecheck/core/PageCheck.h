// The page check: a delivered page held against the unit's test page as
// designed (PageDesign), given what the road asked for (PageScene: the page
// as designed, or laid turned and straightened). It judges the page's size,
// bits, photometric interpretation and resolution; that it is the right way
// up and not mirrored; the levels over a grid that covers the whole page (the
// lid, the paper to its edges, the block, the ramp, every text line, the
// barcode, the host's sheet marks and a straightened page's fill), at every
// point whose surroundings the design holds to one colour, and along every
// line and column of the page, so that a line one pixel thin shows (an
// emphasised page's paper edge as the emphasis makes it); every text line
// and the barcode pixel by pixel along rows through them (ink or paper as
// designed, wherever a pixel is clear of an edge); and the marks' positions
// (paper edges, the block's frame, the text lines, the ramp, the barcode, the
// sheet marks) within one pixel at 300 dpi (on a 1-bit page whose pixels
// the driver resampled, within one of its own pixels: the pixel an edge
// crosses is cut to ink or paper by its level).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pagecheck {

// A delivered level lies within kSensorLevels of the unit's sensor levels
// at its designed level (PageDesign's sensorStep: 10.3 display levels at 40,
// 8.3 at 48, 2.4 at 128, 1.1 at 250) and the tone table's rounding: 4 on
// paper, 8 at 128, 32 at 40. A road without edge emphasis (robinscan: the
// driver's default matrix and tone curve) keeps within 2: the curve's bend
// from the sensor's own, and on colour the three sensor levels each channel
// is mixed from, rounded. The page list's default edge emphasis (level 3: p +
// 3 x (9p - sum) / 16) moves a level by up to 27/16 of its difference to its
// 3 x 3 neighbours, which on the colour block, whose levels step by up to
// three sensor levels between neighbours (one of each sensor, mixed by the
// matrix), is judged by each point's 3 x 3 mean: the emphasis keeps a 3 x 3
// mean but for 27/16 of its difference to the 5 x 5 around it weighted 1 2 3
// 2 1, at most 3/16 of such a step: one sensor level more.
constexpr double kSensorLevels = 3;
// Neutral levels (paper, lid, ramp) at most this far: the ramp steps one
// level every 7.6 pixels at 300 dpi, so its points lie beside a sensor
// level's step, which the emphasis lifts by 9/16 of a step, 8.3 levels at 48.
constexpr int kLevelTolerance = 10;
// Designed levels below this (the ink, the ramp's dark end) come back at it
// or darker: the sensor's raw levels 0 to 2 hold everything darker than 46.8
// (raw 2.5), and the driver's tone curve takes them to 0, 31 and 42.
constexpr int kDarkLimit = 48;
// JPEG pages: levels looked at this many pixels from any edge (the 16-pixel
// blocks of the colour planes ring), within their tolerance and these more.
// At quality 80 a flat block's mean is quantised in steps of 6 (luma) and 7
// (colour planes): neutral levels, whose colour planes stay at their middle,
// within 3 and one more for what rings from 8 pixels away; colours within
// 3 + 1.772 x 3.5 (blue takes the most of a colour plane), 9.
constexpr int kJpegReach = 8;
constexpr int kJpegNeutralAllowance = 4;
constexpr int kJpegColourAllowance = 9;
constexpr double kPositionTolerance = 1.0;  // pixels at 300 dpi

enum class Mode { Colour, Gray, BlackWhite };

// What a road asked for.
struct Request {
    // The window on the glass, in 1/1200 inch, and its resolution.
    std::int32_t left = 0, top = 0;
    std::uint32_t xResolution = 300, yResolution = 300;
    // The page's size in pixels as asked (before any turn).
    std::uint32_t width = 0, length = 0;
    Mode mode = Mode::Colour;
    int turn = 0;         // degrees clockwise the road was asked to turn the page by: 0, 90, 180, 270
    bool deskew = false;  // the page was laid turned by `laidDegrees` and is straightened (PageScene)
    double laidDegrees = 0;
    bool rear = false;
    int sheet = 0;        // the host scanner's sheet marks on it (0: none)
    int emphasis = 0;     // the edge emphasis level the road's page list gave the page (0: none)
};

// Whether the page's pixels are not the unit's own: the unit scans 75, 150,
// 300, 600 and 1200 dpi (and any resolution above), and the driver brings
// its lines to any other. The host scanner's feeder pages (those with sheet
// marks) come at their own resolution.
bool resampledByTheDriver(const Request& request);

// The window from (left, top) in 1/1200 inch, width x length pixels at dpi,
// asked for upright in the mode.
Request askedWindow(std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t length, std::uint32_t dpi,
                    Mode mode);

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
