// The second family's line work on the ring's slots, byte for byte against
// the page worked from the family's rules alone (FamilyPathReference.h). The
// page is handed over in slots of several sizes: the bytes never change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FamilySlotLines.h"
#include "FamilyPathReference.h"
#include "ScanPathPlan.h"

using namespace kestrel;

namespace {

constexpr uint32_t kAlignment = 8;
constexpr uint32_t kSlack = 100;  // the ring's bytes past its last line

struct Case {
    const char* name;
    uint8_t mode, bits, source;
    uint16_t dpi, pixels, lines;
};

orv::LldScanParameter CallerOf(const Case& c) {
    orv::LldScanParameter caller{};
    caller.ScanMode = c.mode;
    caller.BitsPerPixel = c.bits;
    caller.Source = c.source;
    caller.XRes = caller.YRes = c.dpi;
    caller.PixelNum = c.pixels;
    caller.LineNum = c.lines;
    return caller;
}

ScanPathPlan Planned(const Case& c) {
    ScanPathPlan plan;
    PrepareScanPath(plan, CallerOf(c), false);
    ScanPathUnit unit;
    unit.alignment = kAlignment;
    EXPECT_EQ(PlanResult::Ready, PlanScanPath(plan, unit)) << c.name;
    return plan;
}

// The unit's lines: values that change along both directions and differ
// from line to line, so that a pixel or line out of place shows.
std::vector<uint8_t> DeviceLines(const ScanPathPlan& plan) {
    const uint32_t bpl = plan.deviceBytesPerLine;
    std::vector<uint8_t> device(size_t(plan.window.LineNum) * bpl + kSlack, 0);
    for (uint32_t y = 0; y < plan.window.LineNum; ++y)
        for (uint32_t i = 0; i < bpl; ++i) device[size_t(y) * bpl + i] = uint8_t(i * 7 + y * 13 + (i * y) % 11);
    return device;
}

// The page handed over `slot` device lines at a time (the last slot what is left).
std::vector<uint8_t> Delivered(const ScanPathPlan& plan, const std::vector<uint8_t>& device, uint32_t slot) {
    FamilySlotLines lines;
    EXPECT_TRUE(lines.Prepare(plan, slot));
    EXPECT_TRUE(lines.StartPage());
    std::vector<uint8_t> page;
    std::vector<uint8_t> line(plan.callerBytesPerLine + kSlack, 0xEE);
    uint32_t given = 0;
    while (page.size() < size_t(plan.callerLines) * plan.callerBytesPerLine) {
        if (lines.LinesLeft() == 0) {
            if (given >= plan.window.LineNum) break;
            const uint32_t n = std::min(slot, plan.window.LineNum - given);
            EXPECT_TRUE(lines.TakeSlot(&device[size_t(given) * plan.deviceBytesPerLine], n));
            given += n;
        }
        if (lines.NextLine(line.data())) page.insert(page.end(), line.begin(), line.begin() + plan.callerBytesPerLine);
    }
    return page;
}

}  // namespace

TEST(FamilySlotLines, EveryPathIsThePageOfTheRulesWhateverTheSlotSize) {
    const Case cases[] = {
        {"feeder colour 300: 150 dpi, 2 x 2, averaged", 4, 24, 1, 300, 40, 30},
        {"feeder colour 200: 150 dpi, 4 x 4, averaged", 4, 24, 1, 200, 48, 25},
        {"feeder gray 600: 300 dpi, 2 x 2, averaged", 2, 8, 1, 600, 64, 40},
        {"feeder gray 1200: 300 dpi, 4 x 4, averaged", 2, 8, 1, 1200, 72, 47},
        {"feeder colour 1200: 150 dpi, 8 x 8, copied", 4, 24, 1, 1200, 64, 48},
        {"glass gray 250: 300 dpi averaged within the cuts", 2, 8, 0, 250, 40, 30},
        {"glass colour 250: 300 dpi averaged", 4, 24, 0, 250, 40, 30},
        {"glass lineart 300: gray binarised at 127", 0, 1, 0, 300, 40, 30},
        {"feeder lineart 600: 300 dpi, 2 x 2, binarised", 0, 1, 1, 600, 48, 30},
        {"glass colour 150: copied", 4, 24, 0, 150, 40, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanPathPlan plan = Planned(c);
        const std::vector<uint8_t> device = DeviceLines(plan);
        kestreltest::FamilyScan scan;
        scan.caller = CallerOf(c);
        scan.alignment = kAlignment;
        scan.windowPixels = plan.window.PixelNum;  // the unit's lines are made for the window
        scan.windowLines = plan.window.LineNum;
        const std::vector<uint8_t> expected = kestreltest::FamilyPage(scan, device.data());
        ASSERT_EQ(size_t(plan.callerLines) * plan.callerBytesPerLine, expected.size());
        for (uint32_t slot : {1u, 3u, 7u, 1000u}) {
            SCOPED_TRACE(slot);
            const std::vector<uint8_t> page = Delivered(plan, device, slot);
            ASSERT_EQ(expected.size(), page.size());
            const auto at = std::mismatch(page.begin(), page.end(), expected.begin());
            EXPECT_TRUE(at.first == page.end()) << "byte " << (at.first - page.begin()) << " of "
                                                << plan.callerBytesPerLine << " a line";
        }
    }
}

TEST(FamilySlotLines, AWholeSlotIsEnlargedAtOnceIntoItsOwnBuffer) {
    // The unit's slot stays as it came: the repeats go to the enlargement buffer.
    const ScanPathPlan plan = Planned({"feeder colour 300", 4, 24, 1, 300, 40, 30});
    ASSERT_EQ(4, plan.areaFactor);
    const std::vector<uint8_t> device = DeviceLines(plan);
    std::vector<uint8_t> slot = device;
    FamilySlotLines lines;
    ASSERT_TRUE(lines.Prepare(plan, plan.window.LineNum));
    ASSERT_TRUE(lines.StartPage());
    lines.TakeSlot(slot.data(), 5);
    EXPECT_EQ(10u, lines.LinesLeft());
    EXPECT_TRUE(slot == device);
}

// A slot of more lines than the work buffers were prepared for is refused
// whole, enlarged or not: none of its lines are served (the page would
// lose the ones past the prepared slot). A slot that fits is taken.
TEST(FamilySlotLines, ASlotLargerThanPreparedIsRefusedWhole) {
    const struct {
        Case c;
        bool enlarged;
    } cases[] = {{{"feeder colour 300: enlarged", 4, 24, 1, 300, 40, 30}, true},
                 {{"glass colour 150: copied", 4, 24, 0, 150, 40, 30}, false}};
    for (const auto& [c, enlarged] : cases) {
        SCOPED_TRACE(c.name);
        const ScanPathPlan plan = Planned(c);
        ASSERT_EQ(enlarged, plan.areaFactor != 0);
        const std::vector<uint8_t> device = DeviceLines(plan);
        FamilySlotLines lines;
        ASSERT_TRUE(lines.Prepare(plan, 4));
        ASSERT_TRUE(lines.StartPage());
        EXPECT_FALSE(lines.TakeSlot(device.data(), 5));
        EXPECT_EQ(0u, lines.LinesLeft());
        std::vector<uint8_t> line(plan.callerBytesPerLine + kSlack, 0);
        EXPECT_FALSE(lines.NextLine(line.data()));
        EXPECT_TRUE(lines.TakeSlot(device.data(), 4));
        EXPECT_NE(0u, lines.LinesLeft());
    }
}

// The slot's enlargement is the one the driver's ReadScan takes: a factor
// EnlargeLines cannot work (an odd root) refuses the slot whole, nothing of
// it served, and a later slot of a factor it can work is taken.
TEST(FamilySlotLines, ASlotThatCannotBeEnlargedIsRefusedWhole) {
    ScanPathPlan plan = Planned({"feeder colour 300: 150 dpi, 2 x 2", 4, 24, 1, 300, 40, 30});
    ASSERT_EQ(4, plan.areaFactor);
    const std::vector<uint8_t> device = DeviceLines(plan);
    std::vector<uint8_t> line(plan.callerBytesPerLine + kSlack, 0);
    plan.areaFactor = 9;  // 3 x 3
    FamilySlotLines lines;
    ASSERT_TRUE(lines.Prepare(plan, 5));
    ASSERT_TRUE(lines.StartPage());
    EXPECT_FALSE(lines.TakeSlot(device.data(), 5));
    EXPECT_EQ(0u, lines.LinesLeft());
    EXPECT_FALSE(lines.NextLine(line.data()));

    plan.areaFactor = 4;
    ASSERT_TRUE(lines.Prepare(plan, 5));
    ASSERT_TRUE(lines.StartPage());
    ASSERT_TRUE(lines.TakeSlot(device.data(), 5));
    EXPECT_EQ(10u, lines.LinesLeft());
    EXPECT_TRUE(lines.NextLine(line.data()));
}
