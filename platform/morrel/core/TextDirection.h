// Text direction of a 1-bit page (1 = black) from short statistics on the
// packed lines as they come:
// - line direction: the ink profile of the rows and that of the columns are
//   cut at their empty stretches; along the axis of the text lines the cuts
//   are lines of text height holding nearly all the ink, across it they are
//   not;
// - up or down: in each line the x-height band (the rows where the line's
//   ink is dense) is found, and the ink beyond it on either side is summed.
//   Latin text has more ascenders and capitals than descenders, so the side
//   with more ink is the top.
// A page whose ink does not show text lines, or whose two sides are too even,
// gets direction 0: never a guess.
#pragma once

#include <cstdint>

namespace morrel {

struct BitImageView {
    const uint8_t* pixels = nullptr;  // first pixel in the high bit of the first byte
    int32_t sync = 0;                 // bytes per line
    int32_t width = 0;
    int32_t length = 0;
    int32_t xres = 0;  // dpi; the vertical resolution is taken to be the same
};

// What one axis's profile shows, with the profile's index growing along the
// axis (down the page for rows, to the right for columns).
struct AxisEvidence {
    int32_t lines = 0;         // cuts of text-line height
    double coverage = 0;       // share of the page's ink in those cuts
    double bandShare = 0;      // share of their ink within the x-height bands
    double bandSpan = 0;       // the bands' share of their lines' height (ink-weighted mean)
    double lowSide = 0;        // ink of the lines beyond the band, lower indices
    double highSide = 0;       // the same, higher indices
    // (lowSide - highSide) / (lowSide + highSide): positive when the tops of
    // the letters face the lower indices.
    double Lean() const;
};

struct DirectionEvidence {
    int64_t ink = 0;
    AxisEvidence rows;     // horizontal text lines
    AxisEvidence columns;  // vertical text lines
};

DirectionEvidence MeasureTextDirection(const BitImageView& image);

// 0, 90, 180 or 270: the content turned that many degrees clockwise; 0 when
// the evidence does not decide.
int32_t DecideDirection(const DirectionEvidence& evidence);

inline int32_t RecognizeTextDirection(const BitImageView& image) {
    return DecideDirection(MeasureTextDirection(image));
}

}  // namespace morrel
