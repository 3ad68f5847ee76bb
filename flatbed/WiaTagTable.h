// The tags a WIA scan's scan information asks for, and what each is answered
// with, derived from the WIA scan record.
#pragma once

#include <windows.h>

#include <cstddef>

namespace glassbed {

enum class WiaTagValue {
    Width,            // width x xdpi / 1200
    Length,           // height x ydpi / 1200
    BitsPerSample,    // 1 when bpp is 1, else 8
    SamplesPerPixel,  // 3 when bpp is 24, else 1
    XPosition,        // left x xdpi / 1200
    YPosition,        // top x ydpi / 1200
    Contrast,
    Brightness,
    One,
    XResolution,  // {xdpi, 1}
    YResolution,  // {ydpi, 1}
    DitherNone,   // the text "None"
    WidthLimit,   // the glass's width right of the left edge, in pixels
    LengthLimit,  // the glass's length below the top edge, in pixels
};

constexpr WORD kAnyIndex = 0xFFFF;

struct WiaTagRow {
    WORD message;
    WORD tag;
    WORD index;  // choice messages: the index the row answers (kAnyIndex: every index)
    WiaTagValue value;
};

extern const WiaTagRow kWiaTagTable[];
extern const size_t kWiaTagTableRows;

// Fixed glass size the choice limits use, in 1/1200 inch (not the ini keys).
constexpr LONG kWiaGlassWidth = 10200;
constexpr LONG kWiaGlassLength = 16800;

}  // namespace glassbed
