// orvip's binarisation, 1-bit clean-up, moire and page clean-up rules
// written one pixel at a time, straight from their definitions, to hold the
// fast cores against (the tables in IpPixelsTest.cpp and
// CleanupPixelsTest.cpp, the ip_pixels fuzz target, and the benches'
// outputs). A 1-bit page here is one byte per pixel, row after row
// (1 = black); outside it everything is white. A gray or colour page is its
// samples, row after row, without padding.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <vector>

namespace orv::ipref {

struct BitPage {
    int32_t width = 0, length = 0;
    std::vector<uint8_t> black;  // width x length, 1 = black
    bool at(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < length && black[static_cast<size_t>(y) * width + x];
    }
};

inline int32_t Neighbours4(const BitPage& p, int32_t x, int32_t y) {
    return p.at(x - 1, y) + p.at(x + 1, y) + p.at(x, y - 1) + p.at(x, y + 1);
}

// A black pixel with at most one black neighbour of four turns white; a
// white one with at least three turns black.
inline BitPage Notches(const BitPage& in) {
    BitPage out = in;
    for (int32_t y = 0; y < in.length; ++y)
        for (int32_t x = 0; x < in.width; ++x) {
            const int32_t n = Neighbours4(in, x, y);
            uint8_t& v = out.black[static_cast<size_t>(y) * in.width + x];
            if (in.at(x, y) && n <= 1) v = 0;
            if (!in.at(x, y) && n >= 3) v = 1;
        }
    return out;
}

// Every 8-connected black blob whose bounding box fits in a square of
// `size` pixels turns white (flood fill from each unvisited black pixel).
inline BitPage Specks(const BitPage& in, int32_t size) {
    BitPage out = in;
    std::vector<uint8_t> seen(in.black.size(), 0);
    for (int32_t y0 = 0; y0 < in.length; ++y0)
        for (int32_t x0 = 0; x0 < in.width; ++x0) {
            if (!in.at(x0, y0) || seen[static_cast<size_t>(y0) * in.width + x0]) continue;
            std::vector<int32_t> blob{y0 * in.width + x0};
            seen[blob[0]] = 1;
            int32_t left = x0, right = x0, top = y0, bottom = y0;
            for (size_t k = 0; k < blob.size(); ++k) {
                const int32_t x = blob[k] % in.width, y = blob[k] / in.width;
                left = x < left ? x : left, right = x > right ? x : right;
                top = y < top ? y : top, bottom = y > bottom ? y : bottom;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        if (!in.at(x + dx, y + dy)) continue;
                        const int32_t n = (y + dy) * in.width + x + dx;
                        if (!seen[n]) seen[n] = 1, blob.push_back(n);
                    }
            }
            if (right - left < size && bottom - top < size)
                for (int32_t p : blob) out.black[p] = 0;
        }
    return out;
}

// EraseDot: specks within 2 x 2 go, and a white pixel whose eight
// neighbours are all black (in the page as it came) turns black.
inline BitPage Dots(const BitPage& in) {
    BitPage out = Specks(in, 2);
    for (int32_t y = 0; y < in.length; ++y)
        for (int32_t x = 0; x < in.width; ++x) {
            if (in.at(x, y)) continue;
            int32_t n = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) n += (dx || dy) && in.at(x + dx, y + dy);
            if (n == 8) out.black[static_cast<size_t>(y) * in.width + x] = 1;
        }
    return out;
}

// Gray to 1-bit, mode 0: black below the slice.
inline BitPage Threshold(const std::vector<uint8_t>& gray, int32_t width, int32_t length, int32_t slice) {
    BitPage out{width, length, {}};
    for (uint8_t v : gray) out.black.push_back(v < slice ? 1 : 0);
    return out;
}

// Mode 1, Floyd-Steinberg around the slice: the error (value less 0 or 255)
// goes 7/16 right, 3/16 down left, 5/16 down, 1/16 down right; a pixel's
// value is its sample plus its owed error / 16 (rounded toward 0).
inline BitPage Diffusion(const std::vector<uint8_t>& gray, int32_t width, int32_t length, int32_t slice) {
    BitPage out{width, length, std::vector<uint8_t>(gray.size(), 0)};
    std::vector<int32_t> owed(static_cast<size_t>(width) * (length + 1), 0);
    auto owe = [&](int32_t x, int32_t y, int32_t amount) {
        if (x >= 0 && x < width) owed[static_cast<size_t>(y) * width + x] += amount;
    };
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int32_t value = gray[i] + owed[i] / 16;
            const bool black = value < slice;
            out.black[i] = black;
            const int32_t error = value - (black ? 0 : 255);
            owe(x + 1, y, error * 7);
            owe(x - 1, y + 1, error * 3);
            owe(x, y + 1, error * 5);
            owe(x + 1, y + 1, error);
        }
    return out;
}

// Mode 8: black below the slice, or when the mean (rounded down) of the
// window of `half` pixels around it, cut by the page's edges, is darker
// than the pixel by more than the contrast.
inline BitPage Text(const std::vector<uint8_t>& gray, int32_t width, int32_t length, int32_t slice, int32_t half,
                    int32_t contrast) {
    // The window's sum from a table of sums of everything above and left
    // (64-bit), so that whole pages can be checked.
    std::vector<int64_t> above(static_cast<size_t>(width + 1) * (length + 1), 0);
    auto total = [&](int32_t x, int32_t y) -> int64_t& { return above[static_cast<size_t>(y) * (width + 1) + x]; };
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x)
            total(x + 1, y + 1) = gray[static_cast<size_t>(y) * width + x] + total(x, y + 1) + total(x + 1, y) - total(x, y);
    BitPage out{width, length, {}};
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t top = std::max(0, y - half), bottom = std::min(length - 1, y + half);
            const int32_t left = std::max(0, x - half), right = std::min(width - 1, x + half);
            const int64_t sum = total(right + 1, bottom + 1) - total(left, bottom + 1) - total(right + 1, top) +
                                total(left, top);
            const int64_t area = int64_t{bottom - top + 1} * (right - left + 1);
            const int32_t value = gray[static_cast<size_t>(y) * width + x];
            out.black.push_back(value < slice || sum / area - value > contrast ? 1 : 0);
        }
    return out;
}

// ReduceMoire's rule: each source line blurred by [1 2 1] x [1 2 1] / 16
// (rounded, the page's border repeated), resampled across to 16 times the
// mean of the area each destination pixel covers (rounded), and each
// destination line the mean of the source lines it covers, weighted by their
// overlap (rounded, at most 255). `samples` holds sw x spp samples a line,
// without padding; so does the result. Each source line's values across are
// worked out once, so that fuzzing can afford pages of some size.
inline std::vector<uint8_t> Moire(const std::vector<uint8_t>& samples, int32_t sw, int32_t sl, int32_t spp,
                                  int32_t dw, int32_t dl) {
    auto source = [&](int32_t x, int32_t y, int32_t c) {
        x = std::clamp(x, 0, sw - 1);
        y = std::clamp(y, 0, sl - 1);
        return samples[(static_cast<size_t>(y) * sw + x) * spp + c];
    };
    auto blurred = [&](int32_t x, int32_t y, int32_t c) {
        int32_t sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) sum += (2 - (dx != 0)) * (2 - (dy != 0)) * source(x + dx, y + dy, c);
        return (sum + 8) / 16;
    };
    auto overlap = [](int64_t lo, int64_t hi, int64_t lo2, int64_t hi2) {
        return std::max<int64_t>(0, std::min(hi, hi2) - std::max(lo, lo2));
    };
    // across[(i x dw + j) x spp + c]: source line i at destination pixel j.
    std::vector<uint64_t> across(static_cast<size_t>(sl) * dw * spp);
    for (int32_t i = 0; i < sl; ++i)
        for (int32_t j = 0; j < dw; ++j)
            for (int32_t c = 0; c < spp; ++c) {
                uint64_t sum = 0;
                // Only pixels that overlap the destination pixel weigh.
                const int32_t first = std::max(0, static_cast<int32_t>(int64_t{j} * sw / dw) - 1);
                const int32_t last = std::min(sw, static_cast<int32_t>(int64_t{j + 1} * sw / dw) + 2);
                for (int32_t x = first; x < last; ++x) {
                    const int64_t w = overlap(int64_t{x} * dw, int64_t{x + 1} * dw, int64_t{j} * sw, int64_t{j + 1} * sw);
                    if (w != 0) sum += w * blurred(x, i, c);
                }
                across[(static_cast<size_t>(i) * dw + j) * spp + c] = (sum * 16 + sw / 2) / sw;
            }
    std::vector<uint8_t> out;
    for (int32_t r = 0; r < dl; ++r)
        for (int32_t j = 0; j < dw; ++j)
            for (int32_t c = 0; c < spp; ++c) {
                uint64_t acc = 0, weight = 0;
                const int32_t first = std::max(0, static_cast<int32_t>(int64_t{r} * sl / dl) - 1);
                const int32_t last = std::min(sl, static_cast<int32_t>(int64_t{r + 1} * sl / dl) + 2);
                for (int32_t i = first; i < last; ++i) {
                    const int64_t w = overlap(int64_t{i} * dl, int64_t{i + 1} * dl, int64_t{r} * sl, int64_t{r + 1} * sl);
                    if (w == 0) continue;
                    acc += w * across[(static_cast<size_t>(i) * dw + j) * spp + c];
                    weight += w;
                }
                out.push_back(static_cast<uint8_t>(std::min<uint64_t>(255, (acc + weight * 8) / (weight * 16))));
            }
    return out;
}

// ColorSaturation's rule pixel by pixel, with the library's rounding: each
// point's sample is the mean of the largest square about it (up to 5 x 5)
// that the page holds; per channel a least-squares plane a + b x + c y goes
// through the four (level at their mean when they lie on one line); across a
// line the plane's value is followed by adding b pixel after pixel; a pixel
// whose every channel lies within the tolerance of it moves by
// lround(mean of the four - value). `samples` as for Moire; changed in place.
inline void EvenBackground(std::vector<uint8_t>& samples, int32_t width, int32_t length, int32_t spp,
                           const int32_t (&px)[4], const int32_t (&py)[4], int32_t tolerance) {
    auto at = [&](int32_t x, int32_t y, int32_t c) -> uint8_t& {
        return samples[(static_cast<size_t>(y) * width + x) * spp + c];
    };
    int32_t xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = std::clamp(px[i], 0, width - 1);
        ys[i] = std::clamp(py[i], 0, length - 1);
    }
    double a[3] = {}, b[3] = {}, cy[3] = {}, target[3] = {};
    for (int32_t c = 0; c < spp; ++c) {
        double v[4];
        for (int i = 0; i < 4; ++i) {
            const int32_t r = std::min({2, xs[i], ys[i], width - 1 - xs[i], length - 1 - ys[i]});
            double sum = 0;
            for (int32_t y = ys[i] - r; y <= ys[i] + r; ++y)
                for (int32_t x = xs[i] - r; x <= xs[i] + r; ++x) sum += at(x, y, c);
            v[i] = sum / ((2.0 * r + 1) * (2.0 * r + 1));
            target[c] += v[i] / 4;
        }
        double sx = 0, sy = 0, sv = 0;
        for (int i = 0; i < 4; ++i) sx += xs[i], sy += ys[i], sv += v[i];
        const double mx = sx / 4, my = sy / 4, mv = sv / 4;
        double xx = 0, xy = 0, yy = 0, xv = 0, yv = 0;
        for (int i = 0; i < 4; ++i) {
            const double dx = xs[i] - mx, dy = ys[i] - my, dv = v[i] - mv;
            xx += dx * dx, xy += dx * dy, yy += dy * dy, xv += dx * dv, yv += dy * dv;
        }
        const double det = xx * yy - xy * xy;
        if (std::fabs(det) > 1e-9) {
            b[c] = (xv * yy - yv * xy) / det;
            cy[c] = (yv * xx - xv * xy) / det;
        }
        a[c] = mv - b[c] * mx - cy[c] * my;
    }
    for (int32_t y = 0; y < length; ++y) {
        double e[3];
        for (int32_t c = 0; c < spp; ++c) e[c] = a[c] + b[c] * 0 + cy[c] * y;
        for (int32_t x = 0; x < width; ++x) {
            bool background = true;
            long shift[3] = {};
            for (int32_t c = 0; c < spp; ++c) {
                background = background && std::fabs(at(x, y, c) - e[c]) <= tolerance;
                shift[c] = std::lround(target[c] - e[c]);
                e[c] += b[c];
            }
            if (!background) continue;
            for (int32_t c = 0; c < spp; ++c)
                at(x, y, c) = static_cast<uint8_t>(std::clamp(at(x, y, c) + static_cast<int32_t>(shift[c]), 0, 255));
        }
    }
}

// EdgeFuncEx's unsharp mask per sample: p + strength x (9p - 3 x 3 sum) / 16,
// rounded half away from zero, the page's border repeated.
inline std::vector<uint8_t> Edges(const std::vector<uint8_t>& samples, int32_t width, int32_t length, int32_t spp,
                                  int32_t strength) {
    auto at = [&](int32_t x, int32_t y, int32_t c) {
        return samples[(static_cast<size_t>(std::clamp(y, 0, length - 1)) * width + std::clamp(x, 0, width - 1)) *
                           spp + c];
    };
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < spp; ++c) {
                int32_t sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) sum += at(x + dx, y + dy, c);
                const int32_t p = at(x, y, c);
                const double v = p + strength * (9.0 * p - sum) / 16.0;
                const double rounded = v >= p ? std::floor(v + 0.5) : std::ceil(v - 0.5);
                out.push_back(static_cast<uint8_t>(std::clamp(rounded, 0.0, 255.0)));
            }
    return out;
}

// EraseBackPage on a colour page: a pixel at least 224 - 10 x level bright
// in every channel, whose channels lie within 24 + 4 x level of each other,
// is show-through and turns white. Changed in place.
inline void ShowThrough(std::vector<uint8_t>& samples, int32_t level) {
    for (size_t i = 0; i + 3 <= samples.size(); i += 3) {
        const int32_t low = std::min({samples[i], samples[i + 1], samples[i + 2]});
        const int32_t high = std::max({samples[i], samples[i + 1], samples[i + 2]});
        if (low >= 224 - 10 * level && high - low <= 24 + 4 * level)
            samples[i] = samples[i + 1] = samples[i + 2] = 255;
    }
}

// DetectOutline and ImageMask on a gray or colour page: the columns from the
// left and right edges inward, and the lines from the top and bottom, are
// border while at least `darkPerMille` of their pixels are darker than the
// slice (colour: the middle sample), at most `columnsPerMille` of the width
// and `linesPerMille` of the length from each edge (and never past the
// other side's border); all outside the rest turns white, unless the border
// took the whole page. Changed in place.
inline void Outline(std::vector<uint8_t>& samples, int32_t width, int32_t length, int32_t spp, int32_t slice,
                    int32_t columnsPerMille, int32_t linesPerMille, int32_t darkPerMille) {
    auto dark = [&](int32_t x, int32_t y) {
        return samples[(static_cast<size_t>(y) * width + x) * spp + (spp == 3 ? 1 : 0)] < slice;
    };
    auto borderColumn = [&](int32_t x) {
        int64_t n = 0;
        for (int32_t y = 0; y < length; ++y) n += dark(x, y);
        return n * 1000 >= int64_t{darkPerMille} * length;
    };
    auto borderLine = [&](int32_t y) {
        int64_t n = 0;
        for (int32_t x = 0; x < width; ++x) n += dark(x, y);
        return n * 1000 >= int64_t{darkPerMille} * width;
    };
    const int32_t columns = static_cast<int32_t>(int64_t{width} * columnsPerMille / 1000);
    const int32_t lines = static_cast<int32_t>(int64_t{length} * linesPerMille / 1000);
    int32_t left = 0, right = width, top = 0, bottom = length;
    while (left < columns && left < right && borderColumn(left)) ++left;
    while (width - right < columns && right > left && borderColumn(right - 1)) --right;
    while (top < lines && top < bottom && borderLine(top)) ++top;
    while (length - bottom < lines && bottom > top && borderLine(bottom - 1)) --bottom;
    if (left >= right || top >= bottom) return;
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x < left || x >= right || y < top || y >= bottom)
                for (int32_t c = 0; c < spp; ++c) samples[(static_cast<size_t>(y) * width + x) * spp + c] = 255;
}

// DetectSlantAndSizeEx mode 5: each page sample less the back image's level
// at page pixel (x, y)'s place, back pixel (x * backWidth / width,
// y * backLength / length): the same channel of a colour back for a colour
// page, (30 R + 59 G + 11 B) / 100 of it for a gray page, a gray back's level
// for every channel; at least 0. Changed in place.
inline void AmbientLight(std::vector<uint8_t>& samples, int32_t width, int32_t length, int32_t spp,
                         const std::vector<uint8_t>& back, int32_t backWidth, int32_t backLength, int32_t backSpp) {
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int64_t bx = int64_t{x} * backWidth / width, by = int64_t{y} * backLength / length;
            const uint8_t* b = &back[static_cast<size_t>((by * backWidth + bx) * backSpp)];
            for (int32_t c = 0; c < spp; ++c) {
                int32_t level = b[0];
                if (backSpp == 3) level = spp == 3 ? b[c] : (30 * b[0] + 59 * b[1] + 11 * b[2]) / 100;
                uint8_t& s = samples[(static_cast<size_t>(y) * width + x) * spp + c];
                s = static_cast<uint8_t>(std::max(s - level, 0));
            }
        }
}

}  // namespace orv::ipref
