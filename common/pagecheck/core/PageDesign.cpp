#include "PageDesign.h"

#include <algorithm>
#include <cmath>

namespace pagecheck {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFrontBlockDegrees = 1.5, kRearBlockDegrees = -1.0;  // clockwise on the image

// The text lines: word bars of kWordShortest + r % kWordSpread, kWordGap
// apart, r the C standard's sample generator (state x 1103515245 + 12345,
// bits 16 to 30) seeded per side and running on from line to line; every
// fourth line ends half way, as a paragraph's last line.
constexpr int kWordShortest = 180, kWordSpread = 720, kWordGap = 96;
constexpr unsigned kFrontSeed = 12345, kRearSeed = 777;

// Code 39: nine elements a character, bar first, 1 wide (three narrow), a
// narrow gap between characters. The characters of the page's two barcodes,
// "*PLT470*" in front and "*BACK*" behind.
constexpr int kWide = 3;
struct Code39 {
    char character;
    const char* elements;
};
constexpr Code39 kCode39[] = {
    {'*', "010010100"}, {'0', "000110100"}, {'4', "000110001"}, {'7', "000100101"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'K', "100000011"},
    {'L', "001000011"}, {'P', "001010010"}, {'T', "000010110"},
};

std::vector<std::uint8_t> barcode(const char* text)
{
    std::vector<std::uint8_t> ink;
    for (const char* c = text; *c; ++c) {
        const auto code = std::find_if(std::begin(kCode39), std::end(kCode39),
                                       [&](const Code39& k) { return k.character == *c; });
        if (c != text)
            ink.insert(ink.end(), PageDesign::kBarcodeNarrow, 0);
        for (int e = 0; e < 9; ++e)
            ink.insert(ink.end(), (code->elements[e] == '1' ? kWide : 1) * PageDesign::kBarcodeNarrow, e % 2 == 0);
    }
    return ink;
}

// The light of each display level, and the display levels one sensor level
// spans there: asked at every point looked at, made once.
struct LevelTables {
    double linear[256];
    double sensorStep[256];
    LevelTables()
    {
        auto display = [](double raw) { return 255 * std::pow(std::max(0.0, raw) / kSensorWhite, 1 / 2.2); };
        for (int level = 0; level < 256; ++level) {
            linear[level] = std::pow(level / 255.0, 2.2);
            const double raw = kSensorWhite * linear[level];
            sensorStep[level] = display(raw + 0.5) - display(raw - 0.5);
        }
    }
};
const LevelTables& tables()
{
    static const LevelTables made;
    return made;
}
double linear(int level) { return tables().linear[std::clamp(level, 0, 255)]; }
}  // namespace

PageDesign::PageDesign(bool rear, int sheet)
    : blockCosine_(std::cos((rear ? kRearBlockDegrees : kFrontBlockDegrees) * kPi / 180)),
      blockSine_(std::sin((rear ? kRearBlockDegrees : kFrontBlockDegrees) * kPi / 180)),
      sheet_(sheet),
      bars_(barcode(rear ? "*BACK*" : "*PLT470*"))
{
    unsigned state = rear ? kRearSeed : kFrontSeed;
    const int width = kTextRight - kTextLeft;
    for (int line = 0; line < kTextLines; ++line) {
        std::vector<std::uint8_t>& ink = words_[std::size_t(line)];
        ink.assign(std::size_t(width), 0);
        const int end = line % 4 == 3 ? width / 2 : width;
        for (int x = 0; x < end;) {
            state = state * 1103515245u + 12345u;
            const int word = kWordShortest + int((state >> 16) & 0x7FFF) % kWordSpread;
            std::fill(ink.begin() + x, ink.begin() + std::min(x + word, end), 1);
            x += word + kWordGap;
        }
    }
}

Point PageDesign::at(double x, double y) const
{
    if (x < 0 || y < 0 || x >= kPaperWidth || y >= kPaperLength)
        return {Region::Lid, kLid};
    if (sheet_ > 0 && y >= kSheetMark && y < 2 * kSheetMark && x >= kSheetMark) {
        const double from = x - kSheetMark;
        const int slot = int(from / (2 * kSheetMark));
        if (slot < sheet_ && from - slot * 2 * kSheetMark < kSheetMark)
            return {Region::Mark, kInk};
    }
    // The block: a rectangle turned about its centre, a black frame, red
    // rising across it and green down it, blue fixed.
    const double dx = x - kBlockCentreX, dy = y - kBlockCentreY;
    const double u = dx * blockCosine_ + dy * blockSine_;
    const double v = -dx * blockSine_ + dy * blockCosine_;
    if (std::fabs(u) <= kBlockHalfWidth && std::fabs(v) <= kBlockHalfHeight) {
        if (std::fabs(u) > kBlockHalfWidth - kBlockFrame || std::fabs(v) > kBlockHalfHeight - kBlockFrame)
            return {Region::Ink, kInk};
        const int red = kBlockLow + int((u + kBlockHalfWidth) * kBlockSpan / (2 * kBlockHalfWidth));
        const int green = kBlockLow + int((v + kBlockHalfHeight) * kBlockSpan / (2 * kBlockHalfHeight));
        return {Region::Block, Colour{red, green, kBlockBlue}};
    }
    const int column = int(std::floor(x));
    if (y >= kTextTop && y < kTextTop + kTextLines * kTextPitch && column >= kTextLeft && column < kTextRight) {
        const int line = int(y - kTextTop) / kTextPitch;
        if (std::fmod(y - kTextTop, kTextPitch) < kTextHeight && words_[std::size_t(line)][std::size_t(column - kTextLeft)])
            return {Region::Ink, kInk};
        return {Region::Paper, kPaper};
    }
    if (y >= kRampTop && y < kRampBottom && x >= kRampLeft && x < kRampRight) {
        const int level = int((x - kRampLeft) * 256 / (kRampRight - kRampLeft));
        return {Region::Ramp, Colour{level, level, level}};
    }
    if (y >= kBarcodeTop && y < kBarcodeBottom && column >= kBarcodeLeft && column < barcodeRight()
        && bars_[std::size_t(column - kBarcodeLeft)])
        return {Region::Ink, kInk};
    return {Region::Paper, kPaper};
}

int grayOf(Colour c)
{
    const double light = 0.30 * linear(c.r) + 0.59 * linear(c.g) + 0.11 * linear(c.b);
    return int(std::lround(255 * std::pow(light, 1 / 2.2)));
}

double lightOf(int displayLevel) { return linear(displayLevel); }

int displayLumaOf(Colour c) { return (30 * c.r + 59 * c.g + 11 * c.b) / 100; }

double sensorStep(int displayLevel) { return tables().sensorStep[std::clamp(displayLevel, 0, 255)]; }

}  // namespace pagecheck
