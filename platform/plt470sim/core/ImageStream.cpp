/*
 * Turns a page into the bytes that the host's READs take in pieces of any length. read takes them
 * at the current side's cursor through copyImage, which splits the range into lines, and drawLine
 * produces each line. The cursors and current_ carry the position from one READ to the next.
 * setLineFormat belongs before the first read, since a line already cached is not drawn again when
 * the format changes.
 */
#include "ImageStream.h"

#include <algorithm>
#include <cstring>

#include "ModelPersonality.h"


namespace plt470sim {

// The page is kept by reference and must outlive the stream; the window is copied.
ImageStream::ImageStream(const PageSource& page, const ScanWindow& window, std::uint32_t documentLines,
                         bool interleave, EndOfPageCount count, Tone tone, unsigned model)
    : page_(page), window_(window), interleave_(interleave && window.twoSided()), count_(count),
      tone_(withLamp(std::move(tone), window, model)),
      order_(readOrder(window, model)), line_(window.bytesPerLine), renderer_(page_, window_, &tone_)
{
    // The document can only shorten a side, and 0 lines leaves the window's own length.
    std::uint32_t lines = window.linesPerSide();
    if (documentLines > 0 && documentLines < lines)
        lines = documentLines;
    std::uint64_t sideBytes = std::uint64_t(lines) * window.bytesPerLine;
    if (window.twoSided()) {
        sides_.push_back({Side::Front, 0, sideBytes});
        sides_.push_back({Side::Rear, 0, sideBytes});
    } else {
        sides_.push_back({window.backSide() ? Side::Rear : Side::Front, 0, sideBytes});
    }
}

std::uint64_t ImageStream::totalBytes() const
{
    std::uint64_t total = 0;
    for (const auto& side : sides_)
        total += side.end;
    return total;
}

void ImageStream::copyImage(const SideState& state, std::uint64_t from, std::uint32_t count, std::uint8_t* out)
{
    std::uint32_t bytesPerLine = window_.bytesPerLine;
    while (count > 0) {
        auto line = std::uint32_t(from / bytesPerLine);
        auto offset = std::uint32_t(from % bytesPerLine);
        std::uint32_t take = std::min(count, bytesPerLine - offset);
        if (take == bytesPerLine) {
            // A whole line is drawn straight into the READ's data.
            drawLine(state.side, line, out);
        } else {
            // The next READ usually wants the rest of the line this one cut, and finds it here
            // without drawing it again.
            if (cachedSide_ != int(state.side) || cachedLine_ != line) {
                drawLine(state.side, line, line_.data());
                cachedSide_ = int(state.side);
                cachedLine_ = line;
            }
            std::memcpy(out, line_.data() + offset, take);
        }
        out += take;
        from += take;
        count -= take;
    }
}

void ImageStream::drawLine(Side side, std::uint32_t line, std::uint8_t* out)
{
    renderDelivered(renderer_, window_, order_, side, line, out);
    // Staggering swaps whole pixels, so it must come before toModelLayout, which may split the
    // line into colour planes.
    staggerLine(side, line, out);
    toModelLayout(format_, window_, out);
}

// The odd pixels of a staggered sensor's line are those of the line the
// stagger distance before it (the page's paper before its first line).
void ImageStream::staggerLine(Side side, std::uint32_t line, std::uint8_t* out)
{
    const unsigned bits = window_.bitsPerPixel();
    if (!format_.staggerLines || window_.xResolution != format_.staggerResolution || (bits != 8 && bits != 24))
        return;
    const std::uint32_t pixelBytes = bits / 8;
    earlier_.assign(window_.bytesPerLine, 0xFF);
    if (line >= format_.staggerLines)
        renderDelivered(renderer_, window_, order_, side, line - format_.staggerLines, earlier_.data());
    for (std::uint32_t at = pixelBytes; at + pixelBytes <= window_.bytesPerLine; at += 2 * pixelBytes)
        std::memcpy(out + at, earlier_.data() + at, pixelBytes);
}

ImageStream::Chunk ImageStream::read(std::uint32_t length)
{
    Chunk chunk;
    chunk.data.assign(length, 0);
    SideState& state = sides_[current_];
    std::uint64_t left = state.end - state.cursor;
    auto take = std::uint32_t(std::min<std::uint64_t>(left, length));
    copyImage(state, state.cursor, take, chunk.data.data());
    state.cursor += take;
    chunk.valid = take;

    bool lastSide = current_ + 1 == sides_.size();
    if (take < length) {
        chunk.endOfPage = true;
        // With 100 bytes per line, a side of 900 and READs of 250, the fourth gets 150.
        // EndOfPageCount::Read reports 150; otherwise it is 900 - 500 = 400, as 500 was the last
        // READ end on a line boundary.
        chunk.information = count_ == EndOfPageCount::Read ? take : std::uint32_t(state.cursor - state.segmentStart);
        state.ended = true;
    } else if (state.cursor % window_.bytesPerLine == 0) {
        state.segmentStart = state.cursor;
    }
    // A front side used up by an exact READ gives way to the rear without an end-of-page report.
    // The last side stays open, so the next READ reports the end with 0 valid bytes.
    if (state.cursor == state.end && !lastSide && !interleave_)
        state.ended = true;

    // The next READ goes on with the side that has data left; interleaving
    // units turn to the other side after each whole segment.
    bool lineBoundary = state.cursor % window_.bytesPerLine == 0;
    if (state.ended || (interleave_ && lineBoundary && take == length)) {
        // The last step comes back to the current side, so it goes on alone when the other is used
        // up. If no side has data left, current_ stays put.
        for (std::size_t step = 1; step <= sides_.size(); ++step) {
            std::size_t next = (current_ + step) % sides_.size();
            if (!sides_[next].ended && sides_[next].cursor < sides_[next].end) {
                current_ = next;
                break;
            }
        }
    }
    return chunk;
}

}  // namespace plt470sim
