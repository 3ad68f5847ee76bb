// A page from an image file: an uncompressed 24-bit (or 32-bit) BMP laid in
// the top-left corner of the glass at the resolution its header gives (300
// dpi when it gives none); the lid shows around it. Both sides show it.
#pragma once

#include <memory>
#include <string>

#include "PageSource.h"
#include "Relay.h"

namespace plt470sim {

class BmpPage : public PageSource {
public:
    // nullptr with `error` set when the file is not such a BMP.
    static std::shared_ptr<BmpPage> load(const std::string& path, std::string& error);
    static std::shared_ptr<BmpPage> decode(const Bytes& file, std::string& error);

    Rgb at(Side side, std::int32_t x, std::int32_t y) const override;
    void row(Side side, std::int32_t y, const std::vector<std::int32_t>& xs, Rgb* out) const override;

    int width() const { return width_; }
    int height() const { return height_; }
    unsigned dpi() const { return dpi_; }

private:
    int width_ = 0, height_ = 0;
    unsigned dpi_ = 300;
    std::vector<Rgb> pixels_;  // top row first
};

}  // namespace plt470sim
