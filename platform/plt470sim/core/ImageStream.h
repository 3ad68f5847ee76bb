// The image data of one SCAN, as READ(10) data type 0x00 takes it: the lines
// of the window in the order the unit reads them (readOrder: a window of the
// glass turned by 180 degrees), front side then rear side for two-sided
// windows (or segment by segment in turn when the unit interleaves), cut
// wherever the host's READs cut them. A READ that asks for more than the page
// has left gets the rest of the page, zero padding, and an end-of-page report.
#pragma once

#include <cstdint>
#include <vector>

#include "PageRenderer.h"
#include "PageSource.h"
#include "ScanWindow.h"
#include "UnitConfig.h"

namespace plt470sim {

class ImageStream {
public:
    ImageStream(const PageSource& page, const ScanWindow& window, std::uint32_t documentLines, bool interleave,
                EndOfPageCount count, Tone tone = Tone(), unsigned model = kFlatbedModel);

    struct Chunk {
        Bytes data;                    // always the length asked for
        std::uint32_t valid = 0;       // bytes of image data in it
        bool endOfPage = false;
        std::uint32_t information = 0; // for the end-of-page sense
    };
    Chunk read(std::uint32_t length);

    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    // Lines leave in the model's layout (ModelPersonality.h).
    void setLineFormat(const LineFormat& format) { format_ = format; }

    // Image bytes of the whole transfer (every side).
    std::uint64_t totalBytes() const;

private:
    struct SideState {
        Side side;
        std::uint64_t cursor = 0;
        std::uint64_t end = 0;           // image bytes of this side
        std::uint64_t segmentStart = 0;
        bool ended = false;
    };
    void copyImage(const SideState& state, std::uint64_t from, std::uint32_t count, std::uint8_t* out);
    // Line `line` of `side` as the model delivers it, into `out`.
    void drawLine(Side side, std::uint32_t line, std::uint8_t* out);
    void staggerLine(Side side, std::uint32_t line, std::uint8_t* out);

    const PageSource& page_;
    ScanWindow window_;
    bool interleave_;
    EndOfPageCount count_;
    Tone tone_;
    ReadOrder order_;
    LineFormat format_;
    std::vector<SideState> sides_;
    std::size_t current_ = 0;
    // The line last rendered, for READs that cut lines.
    int cachedSide_ = -1;
    std::uint32_t cachedLine_ = 0;
    Bytes line_;
    Bytes earlier_;  // a staggered sensor's earlier line
    LineRenderer renderer_;
};

}  // namespace plt470sim
