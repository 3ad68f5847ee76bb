// The simulated unit drawing pages: the windows the unit and device tests
// ask for most, each drawn whole line by line in the order the unit reads
// it (deliveredLines, what a test computes as a scan's expected bytes) and served through the unit's image
// stream in READs of 64 KiB (what a SCAN's READs cost the unit). Times are
// this thread's processor time, the fastest of BENCH_REPEAT runs (default
// 5); the figures are per page and per line.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "BmpPage.h"
#include "ImageStream.h"
#include "PageRenderer.h"
#include "TestPage.h"
#include "TurnedPage.h"

namespace {

using namespace plt470sim;

// Also serves as the end test in main's read loop: a chunk with fewer valid bytes than this is
// taken as the last one.
constexpr std::uint32_t kReadBytes = 65536;
constexpr std::uint32_t kA4Width = 9920;    // 1/1200 inch, 210 mm
constexpr std::uint32_t kA4Length = 14032;  // 297 mm
constexpr std::uint32_t kLetterWidth = 10200;
constexpr std::uint32_t kLetterLength = 13200;

enum class Source { Test, Turned, Bmp };

struct Case {
    const char* name;
    Source source;
    Composition composition;
    std::uint8_t depth;
    std::uint16_t dpi;
    std::uint32_t width, length;  // 1/1200 inch
    bool toned;                   // gamma tables, shading and a contrast sent
};

const Case kCases[] = {
    {"A4 colour 200 dpi", Source::Test, Composition::Colour, 8, 200, kA4Width, kA4Length, false},
    {"A4 colour 300 dpi", Source::Test, Composition::Colour, 8, 300, kA4Width, kA4Length, false},
    {"A4 gray 200 dpi", Source::Test, Composition::Gray, 8, 200, kA4Width, kA4Length, false},
    {"A4 gray 300 dpi", Source::Test, Composition::Gray, 8, 300, kA4Width, kA4Length, false},
    {"letter colour 300 dpi", Source::Test, Composition::Colour, 8, 300, kLetterWidth, kLetterLength, false},
    {"letter gray 600 dpi", Source::Test, Composition::Gray, 8, 600, kLetterWidth, kLetterLength, false},
    {"letter lineart 300 dpi", Source::Test, Composition::Lineart, 1, 300, kLetterWidth, kLetterLength, false},
    {"letter halftone 300 dpi", Source::Test, Composition::Halftone, 1, 300, kLetterWidth, kLetterLength, false},
    {"letter colour 16-bit 300 dpi", Source::Test, Composition::Colour, 16, 300, kLetterWidth, kLetterLength,
     false},
    {"letter colour 300 dpi, tone", Source::Test, Composition::Colour, 8, 300, kLetterWidth, kLetterLength, true},
    {"letter gray 300 dpi, tone", Source::Test, Composition::Gray, 8, 300, kLetterWidth, kLetterLength, true},
    {"turned page gray 300 dpi", Source::Turned, Composition::Gray, 8, 300, kLetterWidth, kLetterLength, false},
    {"turned page colour 200 dpi", Source::Turned, Composition::Colour, 8, 200, kLetterWidth, kLetterLength, false},
    {"BMP page colour 300 dpi", Source::Bmp, Composition::Colour, 8, 300, kLetterWidth, kLetterLength, false},
};

// Every division rounds down, so a part pixel or part line is dropped: A4 at 200 dpi gives 9920 *
// 200 / 1200 = 1653 pixels and 14032 * 200 / 1200 = 2338 lines.
ScanWindow WindowOf(const Case& c) {
    ScanWindow w;
    w.xResolution = w.yResolution = c.dpi;
    w.width = c.width;
    w.length = c.length;
    w.composition = c.composition;
    w.bitDepth = c.depth;
    const std::uint32_t pixels = c.width * c.dpi / 1200;
    // Composition and depth must be set before this, since bitsPerPixel() has only the window to
    // go by. Adding 7 rounds up to whole bytes: 2550 pixels at one bit each take 319 bytes, not
    // 318.
    w.bytesPerLine = (pixels * w.bitsPerPixel() + 7) / 8;
    w.lineCount = c.length * c.dpi / 1200;
    if (c.toned) w.contrast = 140;
    return w;
}

// What a driver sends: a gamma table per channel and white gains near those
// the sensor needs.
Tone ToneOf() {
    Tone tone;
    for (auto& table : tone.gamma) {
        table.resize(256);
        // A straight ramp that reaches full white early: 52 maps to 126, 104 to 252, and
        // everything from 105 up to 255.
        for (int v = 0; v < 256; ++v) table[v] = std::uint8_t(v < 105 ? v * 255 / 105 : 255);
    }
    tone.shadingColour = true;
    // The needed gains climb by 7 per entry and wrap within 0x4000 to 0x47FF; c shifts each
    // channel by one. The sent gain equals the needed one except at every fifth entry, where it is
    // 0x40 higher: for channel 0, entry 5 needs 0x4023 and is sent 0x4063.
    for (int c = 0; c < 3; ++c)
        for (std::uint32_t s = 0; s < 2592; ++s) {
            tone.neededGain[c].push_back(0x4000 + (s * 7 + c) % 0x800);
            tone.sentGain[c].push_back(0x4000 + (s * 7 + c) % 0x800 + (s % 5 == 0 ? 0x40 : 0));
        }
    return tone;
}

// A photo-like BMP of a letter page at 150 dpi: smooth gradients with noise.
std::shared_ptr<BmpPage> BmpOf() {
    const int width = 1275, height = 1650;
    // BMP rows are padded to a multiple of four bytes: 1275 pixels take 3825 bytes, stored as
    // 3828.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // The zero fill matters: header fields not written below stay 0, among them the compression
    // field, where 0 means plain uncompressed pixels.
    Bytes file(54 + stride * height, 0);
    // Writes the low byte first, as BMP requires, whatever the byte order of the host.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = std::uint8_t(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means rows are stored bottom up, so y = 0 below is the bottom row of the
    // picture.
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    // The field counts pixels per metre: 150 / 0.0254 is about 5906.
    put32(38, 5906);  // 150 dpi
    unsigned state = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition, and the seed is fixed, so each run of the
            // program builds the same page.
            state = state * 1103515245u + 12345u;
            // Bytes within a pixel go blue, green, red; only blue gets the noise, two bits of the
            // state worth 0 to 3.
            std::uint8_t* p = &file[54 + stride * y + 3 * x];
            p[0] = std::uint8_t(x / 5 + ((state >> 16) & 3));
            p[1] = std::uint8_t(y / 7);
            p[2] = std::uint8_t((x + y) / 12);
        }
    std::string error;
    auto page = BmpPage::decode(file, error);
    // main calls this before printing, so a failed decode ends the program with no table begun.
    if (!page) {
        std::fprintf(stderr, "unit_page: %s\n", error.c_str());
        std::exit(1);
    }
    return page;
}

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    // The deleter does nothing because the pointer does not own the instance; the default one
    // would delete it.
    auto test = std::shared_ptr<const PageSource>(&TestPage::instance(), [](const PageSource*) {});
    auto turned = std::make_shared<TurnedPage>(test, 3.0);
    auto bmp = BmpOf();
    const Tone tone = ToneOf();
    std::printf("Pages drawn by the simulated unit, the fastest of %d runs (this thread's processor time).\n\n",
                repeat);
    benchtools::TableHead({"window", "pixels x lines", "bytes", "ns per page (deliveredLines)", "ns per line",
                           "ns per page (64 KiB READs)"});
    for (const Case& c : kCases) {
        // The cast gives the last two branches a common base type, so page refers to the chosen
        // object itself and no copy is made.
        const PageSource& page = c.source == Source::Test     ? *test
                                 : c.source == Source::Turned ? static_cast<const PageSource&>(*turned)
                                                              : *bmp;
        const ScanWindow window = WindowOf(c);
        const Tone* toneSent = c.toned ? &tone : nullptr;
        // Collects a byte from each result, and the test after the printf depends on it, so the
        // compiler cannot discard the timed work as unused.
        std::uint64_t sum = 0;
        const double drawMs = benchtools::FastestMs(repeat, [&] {
            Bytes data = deliveredLines(page, window, Side::Front, 0, window.lineCount, toneSent);
            sum += data[data.size() / 2];
        });
        // The stream is built inside the timed body, so every run starts at the top of the page,
        // and the figure includes construction and the copy of the tone.
        const double readMs = benchtools::FastestMs(repeat, [&] {
            ImageStream stream(page, window, 0, false, EndOfPageCount::Segment, c.toned ? tone : Tone());
            for (;;) {
                ImageStream::Chunk chunk = stream.read(kReadBytes);
                // Read before the end test, so even the last chunk must hold at least one byte.
                sum += chunk.data[0];
                // A last chunk that is exactly full does not come up short, so endOfPage has to
                // stop the loop then.
                if (chunk.endOfPage || chunk.valid < kReadBytes) break;
            }
        });
        const std::uint64_t bytes = std::uint64_t(window.bytesPerLine) * window.lineCount;
        // Times arrive in milliseconds and 1e6 turns them into nanoseconds: 2 ms for a page of
        // 3300 lines prints as 2000000 per page and 606 per line.
        std::printf("| %s | %u x %u | %llu | %.0f | %.0f | %.0f |\n", c.name, window.pixelsPerLine(),
                    window.lineCount, static_cast<unsigned long long>(bytes), drawMs * 1e6,
                    drawMs * 1e6 / window.lineCount, readMs * 1e6);
        if (sum == 1) std::printf(" ");  // keeps the work
    }
    return 0;
}
