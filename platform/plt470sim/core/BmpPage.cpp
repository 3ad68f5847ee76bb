/*
 * Turns the bytes of a BMP file into a grid of colours and tells which colour lies at a position
 * on the glass. load reads the file and hands it to decode, which checks the headers before it
 * copies the rows, top row first. at and row then scale positions, counted 1200 to the inch, to
 * pixels by the page's dpi, and give the lid's colour off the picture.
 */
#include "BmpPage.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "TestPage.h"

namespace plt470sim {

namespace {
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;            // BITMAPINFOHEADER, the smallest we read
constexpr int kMaxSide = 20000;                    // pixels; larger files are not pages
constexpr double kInchesPerMeter = 39.3701;

// Does not check bounds. decode first makes sure of 54 bytes, and the last header field it reads
// ends at byte 41.
std::uint32_t le32(const Bytes& data, std::size_t at)
{
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16
           | std::uint32_t(data[at + 3]) << 24;
}
std::uint16_t le16(const Bytes& data, std::size_t at)
{
    return std::uint16_t(data[at] | data[at + 1] << 8);
}
}  // namespace

std::shared_ptr<BmpPage> BmpPage::load(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return nullptr;
    }
    Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return decode(data, error);
}

std::shared_ptr<BmpPage> BmpPage::decode(const Bytes& data, std::string& error)
{
    if (data.size() < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file";
        return nullptr;
    }
    std::uint32_t offset = le32(data, 10);
    std::uint32_t infoSize = le32(data, 14);
    auto width = std::int32_t(le32(data, 18));
    // Negative: rows top-down. Held in 64 bits, as -2^31 has no positive 32-bit twin.
    auto height = std::int64_t(std::int32_t(le32(data, 22)));
    unsigned bits = le16(data, 28);
    std::uint32_t compression = le32(data, 30);
    std::uint32_t pixelsPerMeter = le32(data, 38);
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (infoSize < kInfoHeader || (bits != 24 && bits != 32) || compression != 0) {
        error = "only uncompressed 24-bit and 32-bit BMP files";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "BMP size out of range";
        return nullptr;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and occupy
    // 16.
    std::size_t stride = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
    // Counts the whole rows that fit after the offset. The offset is tested first, because the
    // unsigned subtraction would wrap if it lay past the end.
    if (offset > data.size() || (data.size() - offset) / stride < std::size_t(height)) {
        error = "BMP file is cut short";
        return nullptr;
    }
    auto page = std::make_shared<BmpPage>();
    page->width_ = width;
    page->height_ = int(height);
    // The added half rounds to the nearest: 11811 pixels per metre come to 299.999 and give 300.
    if (pixelsPerMeter > 0)
        page->dpi_ = unsigned(pixelsPerMeter / kInchesPerMeter + 0.5);
    // A tiny header value such as 10 also rounds to 0, and row divides by dpi_, so it must not
    // stay 0.
    if (page->dpi_ == 0)
        page->dpi_ = 300;
    page->pixels_.resize(std::size_t(width) * height);
    for (int row = 0; row < height; ++row) {
        // In a bottom-up file of 100 rows, page row 0 is file row 99. Each pixel is stored blue,
        // green, red; stepping by bits / 8 passes over the fourth byte of a 32-bit pixel.
        const std::uint8_t* p = &data[offset + stride * std::size_t(topDown ? row : height - 1 - row)];
        for (int x = 0; x < width; ++x, p += bits / 8)
            page->pixels_[std::size_t(row) * width + x] = Rgb{p[2], p[1], p[0]};
    }
    return page;
}

Rgb BmpPage::at(Side, std::int32_t x, std::int32_t y) const
{
    // Tested before scaling, since division rounds towards zero: at 300 dpi an x of -3 would
    // become column 0 and show the picture.
    if (x < 0 || y < 0)
        return TestPage::kLid;
    auto column = std::int64_t(x) * dpi_ / 1200;
    auto row = std::int64_t(y) * dpi_ / 1200;
    if (column >= width_ || row >= height_)
        return TestPage::kLid;
    return pixels_[std::size_t(row) * width_ + std::size_t(column)];
}

}  // namespace plt470sim

namespace plt470sim {

// Must give the same colours as at for each x. A negative y is turned into line height_, so that
// it takes the same exit as a line below the picture.
void BmpPage::row(Side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const
{
    const std::size_t count = xs.size();
    const auto line = y < 0 ? height_ : std::int64_t(y) * dpi_ / 1200;
    if (line >= height_) {
        fillColour(out, count, TestPage::kLid);
        return;
    }
    const Rgb* pixels = &pixels_[std::size_t(line) * width_];
    // Most positions keep x × dpi in 32 bits.
    const std::uint32_t narrow = 0xFFFFFFFFu / dpi_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = xs[i];
        if (x < 0) {
            out[i] = TestPage::kLid;
            continue;
        }
        // At 300 dpi narrow is 14316557, the largest x whose product still fits in 32 unsigned
        // bits; a larger x is multiplied in 64 bits.
        const std::int64_t column = std::uint32_t(x) <= narrow ? std::uint32_t(x) * dpi_ / 1200
                                                               : std::int64_t(x) * dpi_ / 1200;
        out[i] = column < width_ ? pixels[column] : TestPage::kLid;
    }
}

}  // namespace plt470sim
