// The detection's blocks: every bad field gets its named code and leaves the
// result block untouched; release frees and empties, and is safe twice.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DetectEntry.h"
#include "Detection.h"
#include "TestPages.h"

namespace {

using namespace orv::bar;
using namespace orvbartest;

TEST(DetectEntry, BadBlocksGetNamedCodes) {
    Page page(2.0, 1.0, 200);
    std::vector<uint8_t> packed;
    Ask good;
    struct Case {
        const char* what;
        // Each case changes one otherwise good set of blocks through these references, so the code
        // it expects can come only from that change.
        std::function<void(DetectParams&, orv::IPImageDesc&, DetectResult&)> spoil;
        int32_t code;
    };
    // Only the address of this entry matters: it makes a result block look occupied, and the
    // refused call must leave the pointer as it was.
    FoundEntry previous{};
    const Case cases[] = {
        {"parameter size 47", [](DetectParams& p, auto&, auto&) { p.size = 47; }, kErrParamsSize},
        {"parameter size 0", [](DetectParams& p, auto&, auto&) { p.size = 0; }, kErrParamsSize},
        {"result size 0", [](auto&, auto&, DetectResult& r) { r.size = 0; }, kErrResultSize},
        {"result still holds entries", [&](auto&, auto&, DetectResult& r) { r.found = &previous; r.count = 1; },
         kErrResultInUse},
        {"no image", [](DetectParams& p, auto&, auto&) { p.image = nullptr; }, kErrImage},
        {"descriptor size 48", [](auto&, orv::IPImageDesc& d, auto&) { d.size = 48; }, kErrImage},
        {"no pixels", [](auto&, orv::IPImageDesc& d, auto&) { d.data = nullptr; }, kErrImage},
        {"8 bits a sample", [](auto&, orv::IPImageDesc& d, auto&) { d.bps = 8; }, kErrImage},
        {"3 samples a pixel", [](auto&, orv::IPImageDesc& d, auto&) { d.spp = 3; }, kErrImage},
        {"width 0", [](auto&, orv::IPImageDesc& d, auto&) { d.width = 0; }, kErrImage},
        {"length -1", [](auto&, orv::IPImageDesc& d, auto&) { d.length = -1; }, kErrImage},
        {"lines shorter than the width", [](auto&, orv::IPImageDesc& d, auto&) { d.sync = (d.width + 7) / 8 - 1; },
         kErrImage},
        {"x resolution 0", [](auto&, orv::IPImageDesc& d, auto&) { d.xres = 0; }, kErrResolution},
        {"y resolution 9601", [](auto&, orv::IPImageDesc& d, auto&) { d.yres = 9601; }, kErrResolution},
        {"direction 0", [](DetectParams& p, auto&, auto&) { p.direction = 0; }, kErrDirection},
        {"direction 3", [](DetectParams& p, auto&, auto&) { p.direction = 3; }, kErrDirection},
        {"maximum -1", [](DetectParams& p, auto&, auto&) { p.maximum = -1; }, kErrMaximum},
        {"type count -1", [](DetectParams& p, auto&, auto&) { p.type_count = -1; }, kErrTypes},
        {"type count 65", [](DetectParams& p, auto&, auto&) { p.type_count = 65; }, kErrTypes},
        {"types missing", [](DetectParams& p, auto&, auto&) { p.types = nullptr; }, kErrTypes},
        {"search area right of its end", [](DetectParams& p, auto&, auto&) { p.flags = 3, p.left = 10, p.right = 9; },
         kErrSearchArea},
        {"search area below its end", [](DetectParams& p, auto&, auto&) { p.flags = 3, p.top = 10, p.bottom = 9; },
         kErrSearchArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy has to live until the call returns, because Params stores a pointer into its
        // type list, not the list itself.
        Ask ask = good;
        // Packs the page again for each case and points the descriptor into `packed`, which is why
        // that vector is declared outside the loop and must not be changed before the call.
        orv::IPImageDesc image = Descriptor(page, packed);
        DetectParams params = Params(&image, ask);
        DetectResult result{12, 0, nullptr};
        c.spoil(params, image, result);
        // Taken after the spoiling, not before: the case with entries still held sets count to 1
        // and found to `previous`, and exactly those values must survive the refusal.
        const DetectResult before = result;
        EXPECT_EQ(orvbar::DetectBarcodes(&params, &result), c.code);
        EXPECT_EQ(result.count, before.count);
        EXPECT_EQ(result.found, before.found);
    }
    // Good blocks again, so that in the next two calls the null pointer is the only thing wrong.
    DetectResult result{12, 0, nullptr};
    orv::IPImageDesc image = Descriptor(page, packed);
    DetectParams params = Params(&image, good);
    EXPECT_EQ(orvbar::DetectBarcodes(nullptr, &result), kErrNullBlock);
    EXPECT_EQ(orvbar::DetectBarcodes(&params, nullptr), kErrNullBlock);
    // Unused flag bits are ignored; so is a search rectangle without flag 2.
    params.flags = 0x7FF1;
    params.flags &= ~kFlagSearchArea;
    params.left = 50, params.right = 10;
    // Left 50 with right 10 would give kErrSearchArea if the flag were set, as the last cases of
    // the table show. The page is blank, so there are no entries to release afterwards.
    EXPECT_EQ(orvbar::DetectBarcodes(&params, &result), kOk);
}

TEST(DetectEntry, ReleaseFreesAndEmptiesAndIsSafeTwice) {
    Page page(2.2, 1.0, 300);
    // The 95 modules of 0.33 mm make 31.35 mm or 1.234 inch, which leaves about 0.48 inch of white
    // on either side for the quiet zones.
    page.PasteSymbol(Symbol("4006381333931"), 1.1, 0.5, 0.0, 0.33, 12.0);
    std::vector<uint8_t> packed;
    Ask ask;
    orv::IPImageDesc image = Descriptor(page, packed);
    DetectParams params = Params(&image, ask);
    DetectResult result{12, 0, nullptr};
    ASSERT_EQ(orvbar::DetectBarcodes(&params, &result), kOk);
    // An assertion that ends the test, since the next line reads the first entry.
    ASSERT_EQ(result.count, 1);
    EXPECT_STREQ(result.found[0].text, "4006381333931");
    // A second detection into a block not yet released is refused.
    EXPECT_EQ(orvbar::DetectBarcodes(&params, &result), kErrResultInUse);
    // The refused call above must not have dropped the first detection's entries; this release
    // still has to find them in the block.
    EXPECT_EQ(orvbar::ReleaseBarcodes(&result), kOk);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.found, nullptr);
    // The block keeps its size field when it is emptied, so the second call passes the size check
    // and finds nothing to free.
    EXPECT_EQ(orvbar::ReleaseBarcodes(&result), kOk);
    EXPECT_EQ(orvbar::ReleaseBarcodes(nullptr), kErrNullBlock);
    DetectResult wrong{11, 0, nullptr};
    EXPECT_EQ(orvbar::ReleaseBarcodes(&wrong), kErrResultSize);
    // Released, the block takes the next detection.
    EXPECT_EQ(orvbar::DetectBarcodes(&params, &result), kOk);
    // The same parameter block and image serve a third time, so a detection must leave its input
    // usable.
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(orvbar::ReleaseBarcodes(&result), kOk);
}

TEST(DetectEntry, RectanglesIn300thsOfAnInchFromEitherResolution) {
    // An EAN-8 of 67 modules of 0.5 mm (33.5 mm) centred on a 2 x 1 inch page:
    // its bars from 0.3405 to 1.6594 inch across, 0.2638 to 0.7362 down
    // (12 mm high). Found at 200 x 200 dpi and 300 x 300 dpi alike.
    for (int dpi : {200, 300}) {
        SCOPED_TRACE(dpi);
        Page page(2.0, 1.0, dpi);
        page.PasteSymbol(Symbol("96385074"), 1.0, 0.5, 0.0, 0.5, 12.0);
        Ask ask;
        const std::vector<Found> found = Detect(orvbar::DetectBarcodes, orvbar::ReleaseBarcodes, page, ask);
        ASSERT_EQ(found.size(), 1u);
        // 0.3405 inch times 300 is 102 and 1.6594 times 300 is 498. At 200 dpi one pixel is 1.5
        // units, so the tolerance of 2 allows a little over one pixel there.
        EXPECT_NEAR(found[0].left, 102, 2);
        EXPECT_NEAR(found[0].right, 498, 2);
        // 0.2638 inch gives 79 and 0.7362 gives 221. The ends of the bars get twice the tolerance
        // of the sides.
        EXPECT_NEAR(found[0].top, 79, 4);
        EXPECT_NEAR(found[0].bottom, 221, 4);
    }
}

}  // namespace
