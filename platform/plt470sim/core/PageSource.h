// What lies on the glass: the colour at any point of either side, in
// 1/1200 inch from the glass's top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plt470sim {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

static_assert(sizeof(Rgb) == 3, "rows of colours are packed bytes");

// out[0 .. count) = colour, the first one copied over twice the length each
// step (a row's spans of paper and lid are long).
inline void fillColour(Rgb* out, std::size_t count, Rgb colour)
{
    if (count == 0)
        return;
    out[0] = colour;
    for (std::size_t done = 1; done < count;) {
        const std::size_t step = done < count - done ? done : count - done;
        std::memcpy(out + done, out, step * sizeof(Rgb));
        done += step;
    }
}

// Glass size in 1/1200 inch: 2592 pixels per line at 300 dpi, A4 length.
constexpr std::int32_t kGlassWidth = 10368;   // 8.64 inch
constexpr std::int32_t kGlassLength = 14032;  // 11.69 inch

enum class Side { Front = 0, Rear = 1 };

class PageSource {
public:
    virtual ~PageSource() = default;
    // x, y in 1/1200 inch; points outside the glass show the lid.
    virtual Rgb at(Side side, std::int32_t x, std::int32_t y) const = 0;
    // The colours at (xs[i], y), into out[0 .. xs.size()); the same as at()
    // point by point. Sources override it when a whole row is cheaper.
    virtual void row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const
    {
        for (std::size_t i = 0; i < xs.size(); ++i)
            out[i] = at(side, xs[i], y);
    }
};

}  // namespace plt470sim
