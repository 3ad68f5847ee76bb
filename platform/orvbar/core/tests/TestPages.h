// Test pages for the barcode reader: symbols as zint draws them
// (ZintSymbols.inc) pasted at any angle and size, label text in a real font
// (morrel's test font reader), text lines, ruled forms,
// dithered photos and noise, packed as the detection gets them. Nothing here
// shares code with the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morreltest {
class OutlineFont;
}

namespace orvbartest {

enum class ZintSymbology { Code128, Code39, Interleaved25, Ean13, UpcA, Ean8 };

struct ZintSymbol {
    ZintSymbology symbology;
    const char* text;     // what a reader must give
    const char* modules;  // '1' bar, '0' space
};

const std::vector<ZintSymbol>& ZintSymbols();
// The symbol with that text; aborts the test program when there is none.
const ZintSymbol& Symbol(const std::string& text);

// An axis-aligned box of pixels, right and bottom exclusive.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};

class Page {
public:
    Page(double widthInch, double heightInch, int dpi);

    int Width() const { return m_width; }
    int Length() const { return m_length; }
    int Dpi() const { return m_dpi; }
    bool Black(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x] != 0; }

    // The symbol's bars, centred on (cx, cy) in inches, turned `degrees`
    // clockwise, modules `moduleMm` wide and bars `heightMm` high. Returns
    // the box around the turned bars, in pixels.
    Box PasteSymbol(const ZintSymbol& symbol, double cxInch, double cyInch, double degrees, double moduleMm,
                    double heightMm);
    // `text` in `font` at `points`, centred under (cx, cy) in inches, its top
    // `belowInch` lower, all turned `degrees` clockwise about (cx, cy): the
    // printed text under a symbol's bars. Returns the box around the text.
    Box PasteLabelText(const morreltest::OutlineFont& font, const std::string& text, double points, double cxInch,
                       double cyInch, double degrees, double belowInch);
    // Lines of word-like glyphs between the given inches, `pointSize` high.
    void AddTextLines(double left, double top, double right, double bottom, double pointSize, uint32_t seed);
    // A table of ruled cells with a few words in each.
    void AddRuledForm(double left, double top, double right, double bottom, uint32_t seed);
    // A smooth gray picture, error-diffused to black and white.
    void AddDitheredPhoto(double left, double top, double right, double bottom, uint32_t seed);
    // Whitens a rectangle (inches), as a label stuck on the page.
    void Clear(double left, double top, double right, double bottom);
    // Flips that share of the pixels.
    void AddSpeckle(double share, uint32_t seed);
    // What a soft scan of the page gives: each pixel the 3 x 3 mean plus
    // gaussian noise of `sigma`, thresholded at half.
    void BlurWithNoise(double sigma, uint32_t seed);

    // The page turned `quarters` x 90 degrees clockwise.
    Page Turned(int quarters) const;
    // 8 bits a pixel, 0 = black, 255 = white (PGM files for other readers).
    std::vector<uint8_t> Gray() const;

    // 1 bit a pixel, 1 = black, leftmost pixel in the high bit, lines padded
    // to 4 bytes.
    std::vector<uint8_t> Packed() const;
    int Sync() const { return (m_width + 31) / 32 * 4; }

private:
    void Fill(int x0, int y0, int x1, int y1);
    int Px(double inch) const { return static_cast<int>(inch * m_dpi + 0.5); }

    int m_width, m_length, m_dpi;
    std::vector<uint8_t> m_pixels;
};

}  // namespace orvbartest
