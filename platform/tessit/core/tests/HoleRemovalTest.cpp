// Hole removal on small drawn pages: a page drawn with punch holes, once the
// holes are removed, equals the same page drawn without them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HoleRemoval.h"
#include "orv/TessitApi.h"

namespace {

namespace api = orv::tessit;

// Paper, ink and the soft rim around a hole (light enough not to count as
// dark at the slice of 128), as gray or as colour; 1 bit has paper and ink only.
struct Tone {
    uint8_t r, g, b;
};
constexpr Tone kPaper = {230, 220, 200};
constexpr Tone kInk = {15, 20, 25};
constexpr Tone kRim = {150, 145, 140};

struct Shape {
    enum Kind { Disc, Ring, Box } kind;
    double cx, cy, size;  // centre and diameter (Box: side), pixels
    bool hole;            // a punch hole: absent from the page without holes
};

// Pixel centres within the diameter are ink; a hole's pixels up to one pixel
// further are its rim. A ring is 4 pixels wide; a box is centred on cx, cy.
class Drawing {
public:
    Drawing(int32_t width, int32_t length, int32_t xres) : m_width(width), m_length(length), m_xres(xres) {}
    Drawing& Add(Shape s) {
        m_shapes.push_back(s);
        return *this;
    }
    // Text-like marks: bars and small rings of a 10-point letter.
    Drawing& Text(double x, double y) {
        for (int i = 0; i < 4; ++i) {
            Add({Shape::Box, x + i * 12, y, 3, false});
            Add({Shape::Box, x + i * 12, y + 4, 3, false});
            Add({Shape::Ring, x + i * 12 + 6, y + 12, 9, false});
        }
        return *this;
    }

    api::HoleImageRecord Record(std::vector<uint8_t>& pixels, int bpp, bool withHoles) const {
        const int32_t sync = ((m_width * bpp + 7) / 8 + 3) / 4 * 4;
        pixels.assign(size_t(sync) * m_length, 0);
        for (int32_t y = 0; y < m_length; ++y)
            for (int32_t x = 0; x < m_width; ++x) Put(pixels.data() + size_t(y) * sync, x, bpp, ToneAt(x, y, withHoles));
        api::HoleImageRecord record{};
        record.data = pixels.data();
        record.width = m_width;
        record.length = m_length;
        record.sync = sync;
        record.data_size = sync * m_length;
        record.xres = m_xres;
        record.bpp = uint8_t(bpp);
        return record;
    }

private:
    Tone ToneAt(int32_t x, int32_t y, bool withHoles) const {
        const double px = x + 0.5, py = y + 0.5;
        bool rim = false;
        for (const Shape& s : m_shapes) {
            if (s.hole && !withHoles) continue;
            const double d2 = (px - s.cx) * (px - s.cx) + (py - s.cy) * (py - s.cy), r = s.size / 2;
            switch (s.kind) {
                case Shape::Disc:
                    if (d2 <= r * r) return kInk;
                    if (s.hole && d2 <= (r + 1) * (r + 1)) rim = true;
                    break;
                case Shape::Ring:
                    if (d2 <= r * r && d2 > (r - 4) * (r - 4)) return kInk;
                    break;
                case Shape::Box:
                    if (px >= s.cx - r && px < s.cx + r && py >= s.cy - r && py < s.cy + r) return kInk;
                    break;
            }
        }
        return rim ? kRim : kPaper;
    }
    static void Put(uint8_t* line, int32_t x, int bpp, Tone t) {
        if (bpp == 1) {
            if (t.r == kInk.r) line[x / 8] |= uint8_t(0x80 >> (x % 8));
        } else if (bpp == 8) {
            line[x] = t.r;
        } else {
            line[3 * x] = t.r;
            line[3 * x + 1] = t.g;
            line[3 * x + 2] = t.b;
        }
    }

    int32_t m_width, m_length, m_xres;
    std::vector<Shape> m_shapes;
};

api::DeleteHoleParams Params() { return {api::kDeleteHoleParamsSize, api::kDefaultSlice, 0}; }

// Removes the holes and compares with the page drawn without them.
void ExpectHolesGone(const Drawing& drawing, int bpp, int32_t holes) {
    std::vector<uint8_t> page, clean;
    api::HoleImageRecord record = drawing.Record(page, bpp, true);
    drawing.Record(clean, bpp, false);
    const api::DeleteHoleParams params = Params();
    EXPECT_EQ(holes, tessit::DeleteHoles(&record, &params));
    size_t differing = 0;
    for (size_t i = 0; i < page.size(); ++i) differing += page[i] != clean[i];
    EXPECT_EQ(0u, differing) << "bytes differing from the page drawn without holes";
}

// At 100 dpi: a hole is 20 to 31 pixels across, 25 mm is 98 pixels.
Drawing LetterPage() {
    Drawing d(400, 300, 100);
    d.Add({Shape::Disc, 40, 150, 26, true})     // in the left margin
        .Add({Shape::Disc, 330, 260, 26, true})  // bottom right
        .Add({Shape::Disc, 200, 150, 26, false}) // as large, far from every edge
        .Add({Shape::Ring, 200, 30, 26, false})  // hole-sized but hollow
        .Add({Shape::Box, 370, 120, 24, false})  // hole-sized but square
        .Add({Shape::Disc, 40, 60, 12, false})   // 3 mm: a dot, not a hole
        .Add({Shape::Disc, 40, 240, 40, false})  // 10 mm: too large
        .Text(70, 100)
        .Text(250, 180);
    return d;
}

TEST(HoleRemoval, HolesFilledWithThePaperTheRestKept) {
    for (int bpp : {1, 8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        ExpectHolesGone(LetterPage(), bpp, 2);
    }
}

// Size and place of a single round blob on a 300 x 300 page, 8-bit gray.
TEST(HoleRemoval, SizeAndPlaceOfAHole) {
    struct Case {
        const char* what;
        double cx, cy, diameter;
        int32_t xres;
        bool removed;
    } cases[] = {
        {"5 mm, left", 30, 150, 20, 100, true},
        {"8 mm, left", 30, 150, 31, 100, true},
        {"4 mm", 30, 150, 16, 100, false},
        {"9 mm", 30, 150, 36, 100, false},
        {"right", 270, 150, 26, 100, true},
        {"top", 150, 30, 26, 100, true},
        {"bottom", 150, 270, 26, 100, true},
        {"corner", 25, 25, 26, 100, true},
        {"20 mm from the edge", 80, 150, 26, 100, true},
        {"28 mm from the edge", 110, 150, 26, 100, false},
        {"middle", 150, 150, 26, 100, false},
        {"6.6 mm at 100 dpi is 3.3 mm at 200", 30, 150, 26, 200, false},
        {"6 mm at 200 dpi", 40, 150, 47, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drawing d(300, 300, c.xres);
        d.Add({Shape::Disc, c.cx, c.cy, c.diameter, c.removed});
        ExpectHolesGone(d, 8, c.removed ? 1 : 0);
    }
}

// A hole-shaped blob kept apart by a light line of one pixel from the dark
// print around it has no paper to be filled with: it is kept.
TEST(HoleRemoval, NoPaperAroundNoFill) {
    std::vector<uint8_t> page;
    api::HoleImageRecord record = Drawing(200, 200, 100).Record(page, 8, false);
    for (int32_t y = 60; y < 150; ++y)
        for (int32_t x = 0; x < 70; ++x) {
            const double dx = x + 0.5 - 30, dy = y + 0.5 - 103;
            const bool moat = x >= 16 && x < 44 && y >= 89 && y < 117;
            page[size_t(y) * record.sync + x] = dx * dx + dy * dy <= 13 * 13 || !moat ? 20 : 230;
        }
    const std::vector<uint8_t> before = page;
    const api::DeleteHoleParams params = Params();
    EXPECT_EQ(0, tessit::DeleteHoles(&record, &params));
    EXPECT_EQ(before, page);
}

// Every field is checked before a pixel is read or written.
TEST(HoleRemoval, BadRecordsRefused) {
    struct Case {
        const char* what;
        void (*spoil)(api::HoleImageRecord&, api::DeleteHoleParams&);
        int32_t expected;
    } cases[] = {
        {"no lines", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.data = nullptr; }, api::kErrNullArgument},
        {"parameters of 8 bytes", [](api::HoleImageRecord&, api::DeleteHoleParams& p) { p.size = 8; }, api::kErrRecordSize},
        {"width 0", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.width = 0; }, api::kErrGeometry},
        {"negative length", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.length = -1; }, api::kErrGeometry},
        {"16 bits", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.bpp = 16; }, api::kErrDepth},
        {"0 bits", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.bpp = 0; }, api::kErrDepth},
        {"24 bits in an 8-bit sync", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.bpp = 24; }, api::kErrSync},
        {"sync below the width", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.sync = 39; }, api::kErrSync},
        {"data size one line short", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.data_size -= r.sync; },
         api::kErrDataSize},
        {"sync x length past 2^31", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.sync = 0x40000000; },
         api::kErrDataSize},
        {"xres 0", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.xres = 0; }, api::kErrResolution},
        {"xres 9601", [](api::HoleImageRecord& r, api::DeleteHoleParams&) { r.xres = 9601; }, api::kErrResolution},
        {"slice 256", [](api::HoleImageRecord&, api::DeleteHoleParams& p) { p.slice = 256; }, api::kErrSlice},
        {"slice -1", [](api::HoleImageRecord&, api::DeleteHoleParams& p) { p.slice = -1; }, api::kErrSlice},
    };
    Drawing drawing(40, 30, 100);
    drawing.Add({Shape::Disc, 15, 15, 20, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> page;
        api::HoleImageRecord record = drawing.Record(page, 8, true);
        ASSERT_EQ(40, record.sync);
        const std::vector<uint8_t> before = page;
        api::DeleteHoleParams params = Params();
        c.spoil(record, params);
        EXPECT_EQ(c.expected, tessit::DeleteHoles(&record, &params));
        EXPECT_EQ(before, page);
    }
    std::vector<uint8_t> page;
    api::HoleImageRecord record = drawing.Record(page, 8, true);
    api::DeleteHoleParams params = Params();
    EXPECT_EQ(api::kErrNullArgument, tessit::DeleteHoles(nullptr, &params));
    EXPECT_EQ(api::kErrNullArgument, tessit::DeleteHoles(&record, nullptr));
    EXPECT_EQ(1, tessit::DeleteHoles(&record, &params)) << "the unspoilt record is sound";
}

}  // namespace
