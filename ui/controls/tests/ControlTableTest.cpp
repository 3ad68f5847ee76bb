// The combo-box controls of the main dialog over one table: scripted tags and
// loaded libraries in, items, selection and state out, then the writes that a
// change sends (with the owner's refresh), in order. One dialog for the table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlDialogs.h"
#include "ModuleDoubles.h"
#include "UIObjectForTests.h"

namespace orvtest {
namespace {

using Strings = std::vector<std::string>;

struct ControlRow {
    const char* what;
    int control;
    std::function<void(ScriptedDriver&)> script;
    Strings items;
    std::string selected;
    bool enabled;
    Strings fillWrites;  // what filling the list wrote
    const char* choose;  // the item the user picks next, or null
    Strings changeWrites;
    std::string selectedAfter;  // checked when not empty
    bool hostCore = false;      // KelvoCore.dll loaded
    bool twainBridge = false;   // twpix32.dll loaded
    UINT32 options = 0;         // of the stored show request
    UINT32 modal = 0;
    bool visible = true;
    std::function<void(ScriptedDriver&)> check;  // anything else the row shows
};

void FillControl(CMainDlg& dialog, int id) {
    switch (id) {
    case 5005: dialog.m_source.Fill(); break;
    case 5006: dialog.m_mode.Fill(); break;
    case 5007: dialog.m_pageSize.Fill(); break;
    case 5008: dialog.m_side.Fill(); break;
    case 5009: dialog.m_resolution.Fill(); break;
    case 5034: dialog.m_option.Fill(); break;
    default: FAIL() << "no list " << id;
    }
}

const std::vector<ControlRow>& Rows() {
    static const std::vector<ControlRow> rows = {
        // Source (document place, 2177)
        {"three places; the main scanner clears folio and restores its place's settings", 5005,
         [](ScriptedDriver& d) { d.Offer(2177, {0, 1, 2}); d.Set(2177, 1); d.Set(1831, 1); },
         {"T:Auto", "T:Main Scanner", "T:Flatbed"}, "T:Flatbed", true, {},
         "T:Main Scanner", {"801(2177, 2)", "801(1831, 0)", "restore places", "refresh 5005"}, "T:Main Scanner"},
        {"changing the source to Flatbed clears folio as well", 5005,
         [](ScriptedDriver& d) { d.Offer(2177, {0, 1, 2}); d.Set(2177, 2); },
         {"T:Auto", "T:Main Scanner", "T:Flatbed"}, "T:Main Scanner", true, {},
         "T:Flatbed", {"801(2177, 1)", "801(1831, 0)", "restore places", "refresh 5005"}, "T:Flatbed"},
        {"two places: the main scanner only", 5005,
         [](ScriptedDriver& d) { d.OfferCount(2177, 2); d.Set(2177, 2); },
         {"T:Main Scanner"}, "T:Main Scanner", true, {}, nullptr, {}},
        {"a failed place count: the main scanner only, nothing selected for the flatbed", 5005,
         [](ScriptedDriver& d) { d.Tag(2177).countFailure = -4400; d.Set(2177, 1); },
         {"T:Main Scanner"}, "", true, {}, nullptr, {}},

        // Page size (1403, 1294)
        {"detection offered comes first; names untranslated; a name turns detection off", 5007,
         [](ScriptedDriver& d) { d.OfferCount(1403, 2); d.OfferNames(1294, {"A4", "Letter"}); d.Tag(1294).text = "Letter"; },
         {"T:Match original size", "A4", "Letter"}, "Letter", true, {},
         "A4", {"801(1403, 0)", "800(1294, A4)", "refresh 5007"}, "A4"},
        {"the current size matches exactly, case and all", 5007,
         [](ScriptedDriver& d) { d.OfferCount(1403, 1); d.OfferNames(1294, {"a4", "A4"}); d.Tag(1294).text = "A4"; },
         {"a4", "A4"}, "A4", true, {}, nullptr, {}},
        {"choosing Match original size writes the detection only", 5007,
         [](ScriptedDriver& d) { d.OfferCount(1403, 2); d.OfferNames(1294, {"A4"}); d.Tag(1294).text = "A4"; },
         {"T:Match original size", "A4"}, "A4", true, {},
         "T:Match original size", {"801(1403, 1)", "refresh 5007"}, "T:Match original size"},
        {"a name length that fails, is negative or too long gives an empty name, not fetched", 5007,
         [](ScriptedDriver& d) {
             d.OfferNames(1294, {"A4", "Letter", "Legal", "B5"});
             d.Tag(1294).nameLengths = {{1, {-4400, 0}}, {2, {0, 100000}}, {3, {0, -5}}};
             d.Tag(1294).text = "A4";
         },
         {"A4", "", "", ""}, "A4", true, {}, nullptr, {}, "", false, false, 0, 0, true,
         [](ScriptedDriver& d) {
             EXPECT_EQ(d.SentCount(0x413, 1294), 1);
             for (LONG index : {1, 2, 3}) EXPECT_EQ(d.SentCount(0x413, (index << 16) | 1294), 0) << index;
         }},

        // Mode
        {"TAG_USER49 [0, 1, 3]: no first enhancement, the second of kind 3; detection read at colour", 5006,
         [](ScriptedDriver& d) {
             d.Offer(1848, {0, 1, 3}); d.OfferCount(5792, 1); d.OfferCount(1280, 1);
             d.Set(277, 1); d.Set(258, 1); d.Tag(1280).text = "None";
         },
         {"T:Detect automatically", "T:Black and White", "T:Error Diffusion", "T:Advanced Text Enhancement II",
          "T:256-level Gray", "T:24-bit Color"},
         "T:Black and White", true, {"801(277, 3)", "801(258, 8)", "801(277, 1)", "801(258, 1)"},
         "T:Advanced Text Enhancement II",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)", "801(277, 1)", "801(258, 1)", "801(4880, 1)",
          "801(1848, 3)", "801(277, 3)", "801(258, 8)", "801(277, 1)", "801(258, 1)", "refresh 5006"},
         "T:Advanced Text Enhancement II"},
        {"option bit 0x01: the black-and-white group alone", 5006,
         [](ScriptedDriver& d) { d.Offer(1848, {1, 4}); d.OfferCount(5792, 1); d.OfferCount(1280, 1); d.Set(277, 3); d.Set(258, 8); },
         {"T:Black and White", "T:Error Diffusion", "T:Advanced Text Enhancement", "T:Advanced Text Enhancement II"},
         "T:Black and White", true, {}, nullptr, {}, "", true, false, 0x01},
        {"option bit 0x10: no detection and no enhancements", 5006,
         [](ScriptedDriver& d) { d.Offer(1848, {1, 4}); d.OfferCount(5792, 1); d.OfferCount(1280, 1); d.Set(277, 1); d.Set(258, 8); },
         {"T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {}, nullptr, {},
         "", true, false, 0x10},
        {"limits drop gray, colour and detection; TAG_USER91 bit 0x01 locks the list", 5006,
         [](ScriptedDriver& d) { d.OfferCount(5792, 1); d.Set(5371, 0x800080); d.Set(1890, 1); d.Set(277, 3); d.Set(258, 8); },
         {"T:Black and White"}, "T:Black and White", false, {}, nullptr, {}, "", true},
        {"detection with the host core and the TWAIN bridge: TAG_USER124, window 2 at 8 bits", 5006,
         [](ScriptedDriver& d) { d.OfferCount(5792, 1); d.Set(277, 3); d.Set(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:24-bit Color", true, {},
         "T:Detect automatically",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)",
          "801(1690, 1)", "801(277, 3)", "801(258, 8)", "801(1924, 1)",
          "801(1690, 2)", "801(277, 1)", "801(258, 8)", "801(1924, 1)",
          "801(1690, -1)", "801(277, 3)", "801(258, 8)", "801(1924, 1)",
          "801(1690, -2)", "801(277, 1)", "801(258, 1)", "801(1924, 1)",
          "801(1690, 0)", "refresh 5006"},
         "", true, true},
        {"detection with the host core alone: TAG_DETECTPAGETYPE", 5006,
         [](ScriptedDriver& d) { d.OfferCount(5792, 1); d.Set(277, 1); d.Set(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {},
         "T:Detect automatically",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)",
          "801(1690, 1)", "801(277, 3)", "801(258, 8)", "801(5792, 1)",
          "801(1690, 2)", "801(277, 1)", "801(258, 8)", "801(5792, 1)",
          "801(1690, -1)", "801(277, 3)", "801(258, 8)", "801(5792, 1)",
          "801(1690, -2)", "801(277, 1)", "801(258, 1)", "801(5792, 1)",
          "801(1690, 0)", "refresh 5006"},
         "T:Detect automatically", true},
        {"detection without the host core: third front window offered, back not", 5006,
         [](ScriptedDriver& d) { d.OfferCount(5792, 1); d.OfferCount(1708, 3); d.OfferCount(1707, 2); d.Set(277, 3); d.Set(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:24-bit Color", true,
         {"801(277, 3)", "801(258, 8)", "801(277, 3)", "801(258, 8)"},
         "T:Detect automatically",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)",
          "801(1690, 1)", "801(277, 3)", "801(258, 8)", "801(5792, 1)",
          "801(1690, 2)", "801(277, 1)", "801(258, 1)", "801(5792, 1)",
          "801(1690, 3)", "801(5792, 0)",
          "801(1690, -1)", "801(277, 3)", "801(258, 8)", "801(5792, 1)",
          "801(1690, -2)", "801(277, 1)", "801(258, 1)", "801(5792, 1)",
          "801(1690, 0)",
          "801(277, 3)", "801(258, 8)", "801(277, 1)", "801(258, 1)", "refresh 5006"},
         "T:Detect automatically"},
        {"automatic resolution is off while a mode is written, on again after", 5006,
         [](ScriptedDriver& d) { d.Set(1964, 1); d.Set(277, 1); d.Set(258, 8); },
         {"T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {},
         "T:24-bit Color",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)", "801(1964, 0)", "801(277, 3)", "801(258, 8)",
          "801(1964, 1)", "refresh 5006"},
         "T:24-bit Color", true},
        {"error diffusion is recognised by its translated name; black and white clears it", 5006,
         [](ScriptedDriver& d) { d.OfferCount(1280, 1); d.Set(277, 1); d.Set(258, 1); d.Tag(1280).text = "T:Error Diffusion"; },
         {"T:Black and White", "T:Error Diffusion", "T:256-level Gray", "T:24-bit Color"}, "T:Error Diffusion", true, {},
         "T:Black and White",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)", "801(277, 1)", "801(258, 1)", "refresh 5006"},
         "T:Black and White", true},
        {"choosing error diffusion writes its untranslated name", 5006,
         [](ScriptedDriver& d) { d.OfferCount(1280, 1); d.Set(277, 1); d.Set(258, 1); d.Tag(1280).text = "None"; },
         {"T:Black and White", "T:Error Diffusion", "T:256-level Gray", "T:24-bit Color"}, "T:Black and White", true, {},
         "T:Error Diffusion",
         {"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)", "801(277, 1)", "801(258, 1)",
          "800(1280, Error Diffusion)", "refresh 5006"},
         "T:Error Diffusion", true},

        // Resolution
        {"moire filter off: nothing above 300 dpi", 5009,
         [](ScriptedDriver& d) { d.OfferRationals(282, {{300, 1}, {600, 1}}); d.Tag(282).numerator = 300; },
         {"300 dpi"}, "300 dpi", true, {}, nullptr, {}},
        {"moire filter unreadable: nothing above 300 dpi either", 5009,
         [](ScriptedDriver& d) { d.OfferRationals(282, {{300, 1}, {600, 1}}); d.Tag(4189).readFailure = -4400; d.Tag(282).numerator = 300; },
         {"300 dpi"}, "300 dpi", true, {}, nullptr, {}},
        {"moire filter on: 600 listed; a zero denominator keeps the numerator", 5009,
         [](ScriptedDriver& d) {
             d.Set(4189, 1); d.OfferRationals(282, {{200, 0}, {300, 1}, {1200, 2}});
             d.Tag(282).numerator = 1200; d.Tag(282).denominator = 2;
         },
         {"200 dpi", "300 dpi", "600 dpi"}, "600 dpi", true, {}, nullptr, {}},
        {"300 to 200 dpi carries the area in 1/1200 inch, margin off and back", 5009,
         [](ScriptedDriver& d) {
             d.OfferRationals(282, {{200, 1}, {300, 1}}); d.Tag(282).numerator = 300;
             d.Set(286, 300); d.Set(287, 150); d.Set(256, 2480); d.Set(257, 3508); d.Set(5316, 7);
         },
         {"200 dpi", "300 dpi"}, "300 dpi", true, {},
         // 2480 px: 2481·254/3000 = 210 mm = 9921/1200 in, 200·9921/1200 = 1653; 3508 px: 297 mm = 14031, 2338
         "200 dpi",
         {"801(5316, 0)", "802(282, 200/1)", "801(286, 200)", "801(287, 100)", "801(256, 1653)", "801(257, 2338)",
          "801(5316, 7)", "refresh 5009"},
         "200 dpi"},
        {"a resolution of 0/1: the new resolution only", 5009,
         [](ScriptedDriver& d) { d.OfferRationals(282, {{200, 1}, {300, 1}}); d.Tag(282).numerator = 0; d.Set(256, 2480); },
         {"200 dpi", "300 dpi"}, "", true, {}, "200 dpi", {"802(282, 200/1)", "refresh 5009"}, "200 dpi"},
        {"a resolution below its denominator (1/2): the new resolution only", 5009,
         [](ScriptedDriver& d) {
             d.OfferRationals(282, {{200, 1}, {300, 1}}); d.Tag(282).numerator = 1; d.Tag(282).denominator = 2;
             d.Set(256, 2480);
         },
         {"200 dpi", "300 dpi"}, "", true, {}, "300 dpi", {"802(282, 300/1)", "refresh 5009"}, "300 dpi"},
        {"automatic resolution: one disabled item", 5009,
         [](ScriptedDriver& d) { d.OfferRationals(282, {{300, 1}}); d.Tag(282).numerator = 300; d.Set(1964, 1); },
         {"T:Detect automatically"}, "T:Detect automatically", false, {}, nullptr, {}},
        {"TAG_USER91 bit 0x02 locks the list before automatic resolution counts", 5009,
         [](ScriptedDriver& d) { d.OfferRationals(282, {{300, 1}}); d.Tag(282).numerator = 300; d.Set(1964, 1); d.Set(1890, 2); },
         {"300 dpi"}, "300 dpi", false, {}, nullptr, {}},

        // Scanning side
        {"flatbed: Simplex only, disabled", 5008,
         [](ScriptedDriver& d) { d.Set(2177, 1); d.Offer(1300, {3, 4}); d.OfferCount(1793, 2); d.OfferCount(1831, 2); },
         {"T:Simplex"}, "T:Simplex", false, {}, nullptr, {}},
        {"single page scanning: Simplex only, disabled", 5008,
         [](ScriptedDriver& d) { d.Set(2177, 2); d.Set(5363, 1); d.Offer(1300, {3, 4}); },
         {"T:Simplex"}, "T:Simplex", false, {}, nullptr, {}},
        {"automatic place: the side from TAG_USER125; skip blank page writes 2 and scan ahead", 5008,
         [](ScriptedDriver& d) {
             d.Set(2177, 0); d.Offer(1300, {3, 4}); d.OfferCount(1793, 2); d.OfferCount(1831, 2); d.Set(1925, 1);
         },
         {"T:Simplex", "T:Duplex", "T:Skip blank page", "T:Folio"}, "T:Duplex", true, {},
         "T:Skip blank page",
         {"801(1831, 0)", "801(1793, 0)", "801(1925, 0)", "801(1925, 2)", "801(1293, 1)", "801(5363, 0)", "refresh 5008"},
         "T:Skip blank page"},
        {"main scanner: duplex from TAG_SCANTYPE; folio sets TAG_USER32", 5008,
         [](ScriptedDriver& d) { d.Set(2177, 2); d.Offer(1300, {3, 4}); d.OfferCount(1831, 2); d.Set(1300, 4); },
         {"T:Simplex", "T:Duplex", "T:Folio"}, "T:Duplex", true, {},
         "T:Folio", {"801(1831, 0)", "801(1793, 0)", "801(1925, 0)", "801(1831, 1)", "refresh 5008"}, "T:Folio"},
        {"main scanner without duplex: Simplex writes TAG_SCANTYPE 3", 5008,
         [](ScriptedDriver& d) { d.Set(2177, 2); d.Offer(1300, {3}); d.Set(1300, 4); },
         {"T:Simplex"}, "", true, {},
         "T:Simplex", {"801(1831, 0)", "801(1793, 0)", "801(1925, 0)", "801(1300, 3)", "refresh 5008"}, "T:Simplex"},

        // Scanning option
        {"flatbed: Scan Single Page only, disabled", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 1); }, {"T:Scan Single Page"}, "T:Scan Single Page", false, {}, nullptr, {}},
        {"skip blank page on: Scan Ahead only, disabled", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 2); d.Set(1793, 1); }, {"T:Scan Ahead"}, "T:Scan Ahead", false, {}, nullptr, {}},
        {"all three; scan ahead clears single page", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 2); d.Set(5363, 1); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Scan Single Page", true, {},
         "T:Scan Ahead", {"801(1293, 1)", "801(5363, 0)", "refresh 5034"}, "T:Scan Ahead"},
        {"single page at the main scanner: simplex", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 2); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Standard image", true, {},
         "T:Scan Single Page",
         {"801(1293, 0)", "801(5363, 1)", "801(1831, 0)", "801(1793, 0)", "801(1300, 3)", "refresh 5034"},
         "T:Scan Single Page"},
        {"single page in the automatic place: TAG_USER125 back to 0", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 0); d.Set(1293, 1); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Scan Ahead", true, {},
         "T:Scan Single Page",
         {"801(1293, 0)", "801(5363, 1)", "801(1831, 0)", "801(1793, 0)", "801(1925, 0)", "refresh 5034"},
         "T:Scan Single Page"},
        {"a modal request: the list empty, disabled and hidden", 5034,
         [](ScriptedDriver& d) { d.Set(2177, 2); }, {}, "", false, {}, nullptr, {}, "", false, false, 0, 1, false},
    };
    return rows;
}

TEST(SettingControls, ListsFollowTheDriverAndWriteTheirTags) {
    ScriptedDriver driver;
    UIObjectForTests ui(driver);
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();
    for (const ControlRow& row : Rows()) {
        SCOPED_TRACE(row.what);
        driver.Reset();
        row.script(driver);
        ui.SetRequest(row.options, row.modal);
        LoadedDouble hostCore(row.hostCore ? "KelvoCore.dll" : nullptr);
        LoadedDouble twainBridge(row.twainBridge ? "twpix32.dll" : nullptr);
        ASSERT_EQ(GetModuleHandleA("KelvoCore.dll") != nullptr, row.hostCore);
        ASSERT_EQ(GetModuleHandleA("twpix32.dll") != nullptr, row.twainBridge);

        FillControl(dialog, row.control);
        EXPECT_EQ(Items(window, row.control), row.items);
        EXPECT_EQ(Selected(window, row.control), row.selected);
        EXPECT_EQ(Enabled(window, row.control), row.enabled);
        EXPECT_EQ(Visible(window, row.control), row.visible);
        EXPECT_EQ(driver.record(), row.fillWrites);
        if (row.check) row.check(driver);
        if (!row.choose) continue;

        driver.Clear();
        ASSERT_TRUE(Choose(window, row.control, row.choose));
        EXPECT_EQ(driver.record(), row.changeWrites);
        if (!row.selectedAfter.empty()) {
            EXPECT_EQ(Selected(window, row.control), row.selectedAfter);
        }
    }
    dialog.DestroyWindow();
}

TEST(SettingControls, ModeApplyOfAnUnknownValueWritesOnlyTheReset) {
    ScriptedDriver driver;
    UIObjectForTests ui(driver);
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    dialog.m_mode.Apply(0x00001234);
    EXPECT_EQ(driver.record(), (Strings{"800(1280, T:None)", "801(4880, 0)", "801(5792, 0)"}));
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace orvtest
