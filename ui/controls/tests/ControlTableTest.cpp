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

// One scenario, filled in by position. The rows write out the fields up to changeWrites; the later
// ones have defaults, so a row that needs one of them must spell out those before it. The modal
// row ends in "", false, false, 0, 1, false to reach modal = 1 and visible = false. A field
// inserted in the middle shifts the values after it, and between neighbours of like type the
// compiler may accept that silently.
struct ControlRow {
    const char* what;
    // The dialog id of the list: FillControl picks the member by it, and Items, Selected, Enabled
    // and Visible find the window by it.
    int control;
    // Sets up the row's own fresh driver. It runs before the fill, so the tags stand when the list
    // first reads them.
    std::function<void(ScriptedDriver&)> script;
    Strings items;
    // Empty means no selection, as Selected returns an empty string when CB_GETCURSEL gives a
    // negative index.
    std::string selected;
    bool enabled;
    // Compared with Sequence, which holds the owner's notes as well: an empty list says that the
    // fill neither wrote a tag nor asked for a refresh or a restore.
    Strings fillWrites;  // what filling the list wrote
    // With null the row ends after the checks on the fill, and changeWrites is not looked at.
    const char* choose;  // the item the user picks next, or null
    // The whole sequence that follows the choice, in order and with repeats. The record is cleared
    // before the choice, so the writes of the fill do not belong here.
    Strings changeWrites;
    // As empty means unchecked, a row cannot ask for an empty selection after a change.
    std::string selectedAfter;  // checked when not empty
    // The two module flags change how the mode list handles detection. With both, the four windows
    // 1, 2, -1 and -2 each get 1924=1; with the host core alone they get 5792=1 instead. Without
    // the host core the fill itself writes modes, so fillWrites is not empty in those rows.
    bool hostCore = false;      // KelvoCore.dll loaded
    bool twainBridge = false;   // twpix32.dll loaded
    UINT32 options = 0;         // of the stored show request
    UINT32 modal = 0;
    bool visible = true;
    // Runs after the fill and before the record is cleared, so it can count the fill's reads too,
    // which Sequence leaves out.
    std::function<void(ScriptedDriver&)> check;  // anything else the row shows
};

// Calls Fill on the member that belongs to the id. Only the combo boxes are here; a row for a new
// list needs a case here as well as its control in CMainDlg.
void FillControl(CMainDlg& dialog, int id) {
    switch (id) {
    case 5005: dialog.m_source.Fill(); break;
    case 5006: dialog.m_mode.Fill(); break;
    case 5007: dialog.m_pageSize.Fill(); break;
    case 5008: dialog.m_side.Fill(); break;
    case 5009: dialog.m_resolution.Fill(); break;
    case 5034: dialog.m_option.Fill(); break;
    // FAIL leaves only this function. The row goes on and its checks then see whatever the control
    // held before, so the first failure is the one to read.
    default: FAIL() << "no list " << id;
    }
}

// The rows are built once, at the first call, and the reference stays valid afterwards. Their
// order counts, because one dialog serves them all: a fill starts from the items, selection and
// state that the last row for that list left behind. In the mode group the row with TAG_USER91 bit
// 0x01 leaves the list disabled and the next one expects it enabled, so that pair also shows that
// Fill enables the list again.
const std::vector<ControlRow>& Rows() {
    static const std::vector<ControlRow> rows = {
        // Source (document place, 2177)
        {"three places; the main scanner clears folio and restores its place's settings", 5005,
         [](ScriptedDriver& d) { d.SetChoices(2177, {0, 1, 2}); d.SetLong(2177, 1); d.SetLong(1831, 1); },
         {"T:Auto", "T:Main Scanner", "T:Flatbed"}, "T:Flatbed", true, {},
         "T:Main Scanner", {"SET_LONG 2177=2", "SET_LONG 1831=0", "restore places", "refresh 5005"}, "T:Main Scanner"},
        {"changing the source to Flatbed clears folio as well", 5005,
         [](ScriptedDriver& d) { d.SetChoices(2177, {0, 1, 2}); d.SetLong(2177, 2); },
         {"T:Auto", "T:Main Scanner", "T:Flatbed"}, "T:Main Scanner", true, {},
         "T:Flatbed", {"SET_LONG 2177=1", "SET_LONG 1831=0", "restore places", "refresh 5005"}, "T:Flatbed"},
        {"two places: the main scanner only", 5005,
         [](ScriptedDriver& d) { OfferCount(d, 2177, 2); d.SetLong(2177, 2); },
         {"T:Main Scanner"}, "T:Main Scanner", true, {}, nullptr, {}},
        {"a failed place count: the main scanner only, nothing selected for the flatbed", 5005,
         [](ScriptedDriver& d) { d.Fail(0x410, 2177, -4400); d.SetLong(2177, 1); },
         {"T:Main Scanner"}, "", true, {}, nullptr, {}},

        // Page size (1403, 1294)
        {"detection offered comes first; names untranslated; a name turns detection off", 5007,
         [](ScriptedDriver& d) { OfferCount(d, 1403, 2); d.SetAsciiChoices(1294, {"A4", "Letter"}); d.SetAscii(1294, "Letter"); },
         {"T:Match original size", "A4", "Letter"}, "Letter", true, {},
         "A4", {"SET_LONG 1403=0", "SET_ASCII 1294=A4", "refresh 5007"}, "A4"},
        {"the current size matches exactly, case and all", 5007,
         [](ScriptedDriver& d) { OfferCount(d, 1403, 1); d.SetAsciiChoices(1294, {"a4", "A4"}); d.SetAscii(1294, "A4"); },
         {"a4", "A4"}, "A4", true, {}, nullptr, {}},
        {"choosing Match original size writes the detection only", 5007,
         [](ScriptedDriver& d) { OfferCount(d, 1403, 2); d.SetAsciiChoices(1294, {"A4"}); d.SetAscii(1294, "A4"); },
         {"T:Match original size", "A4"}, "A4", true, {},
         "T:Match original size", {"SET_LONG 1403=1", "refresh 5007"}, "T:Match original size"},
        {"a name length that fails, is negative or too long gives an empty name, not fetched", 5007,
         [](ScriptedDriver& d) {
             // Four names are offered and four items are expected, three of them with empty text:
             // a name that cannot be had leaves its item in place, and the items keep the
             // positions of the driver's choices.
             d.SetAsciiChoices(1294, {"A4", "Letter", "Legal", "B5"});
             // The last argument makes the length query for index 1 fail, while the two calls
             // below let it succeed with a length that is unusable.
             d.SetAsciiLength(1294, 1, 0, -4400);
             d.SetAsciiLength(1294, 2, 100000);
             d.SetAsciiLength(1294, 3, -5);
             d.SetAscii(1294, "A4");
         },
         {"A4", "", "", ""}, "A4", true, {}, nullptr, {}, "", false, false, 0, 0, true,
         [](ScriptedDriver& d) {
             // The one good name shows that the line is spelled as the driver records it. Without
             // it, the zero counts below could also come from a wrong spelling.
             EXPECT_EQ(Sent(d, "CHOICE_ASCII 1294[0]"), 1);
             for (const char* unfetched : {"CHOICE_ASCII 1294[1]", "CHOICE_ASCII 1294[2]", "CHOICE_ASCII 1294[3]"}) {
                 EXPECT_EQ(Sent(d, unfetched), 0) << unfetched;
             }
         }},

        // Mode
        {"TAG_USER49 [0, 1, 3]: no first enhancement, the second of kind 3; detection read at colour", 5006,
         [](ScriptedDriver& d) {
             // The 3 in the list for 1848 is what the second enhancement later writes as 1848=3. A
             // count is enough for 5792 and 1280, which here add the detection and error diffusion
             // items.
             d.SetChoices(1848, {0, 1, 3}); OfferCount(d, 5792, 1); OfferCount(d, 1280, 1);
             // The current mode is 1 sample at 1 bit. The fill goes to 3 samples at 8 bits and
             // must come back to exactly these values, hence the four fill writes. With 1280 at
             // "None" the selection is plain black and white and not error diffusion.
             d.SetLong(277, 1); d.SetLong(258, 1); d.SetAscii(1280, "None");
         },
         {"T:Detect automatically", "T:Black and White", "T:Error Diffusion", "T:Advanced Text Enhancement II",
          "T:256-level Gray", "T:24-bit Color"},
         "T:Black and White", true, {"SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 277=1", "SET_LONG 258=1"},
         "T:Advanced Text Enhancement II",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0", "SET_LONG 277=1", "SET_LONG 258=1", "SET_LONG 4880=1",
          "SET_LONG 1848=3", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 277=1", "SET_LONG 258=1", "refresh 5006"},
         "T:Advanced Text Enhancement II"},
        {"option bit 0x01: the black-and-white group alone", 5006,
         [](ScriptedDriver& d) { d.SetChoices(1848, {1, 4}); OfferCount(d, 5792, 1); OfferCount(d, 1280, 1); d.SetLong(277, 3); d.SetLong(258, 8); },
         {"T:Black and White", "T:Error Diffusion", "T:Advanced Text Enhancement", "T:Advanced Text Enhancement II"},
         "T:Black and White", true, {}, nullptr, {}, "", true, false, 0x01},
        {"option bit 0x10: no detection and no enhancements", 5006,
         [](ScriptedDriver& d) { d.SetChoices(1848, {1, 4}); OfferCount(d, 5792, 1); OfferCount(d, 1280, 1); d.SetLong(277, 1); d.SetLong(258, 8); },
         {"T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {}, nullptr, {},
         "", true, false, 0x10},
        {"limits drop gray, colour and detection; TAG_USER91 bit 0x01 locks the list", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 5792, 1); d.SetLong(5371, 0x800080); d.SetLong(1890, 1); d.SetLong(277, 3); d.SetLong(258, 8); },
         {"T:Black and White"}, "T:Black and White", false, {}, nullptr, {}, "", true},
        {"detection with the host core and the TWAIN bridge: TAG_USER124, window 2 at 8 bits", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 5792, 1); d.SetLong(277, 3); d.SetLong(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:24-bit Color", true, {},
         "T:Detect automatically",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0",
          "SET_LONG 1690=1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 1924=1",
          "SET_LONG 1690=2", "SET_LONG 277=1", "SET_LONG 258=8", "SET_LONG 1924=1",
          "SET_LONG 1690=-1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 1924=1",
          "SET_LONG 1690=-2", "SET_LONG 277=1", "SET_LONG 258=1", "SET_LONG 1924=1",
          "SET_LONG 1690=0", "refresh 5006"},
         "", true, true},
        {"detection with the host core alone: TAG_DETECTPAGETYPE", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 5792, 1); d.SetLong(277, 1); d.SetLong(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {},
         "T:Detect automatically",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0",
          "SET_LONG 1690=1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 5792=1",
          "SET_LONG 1690=2", "SET_LONG 277=1", "SET_LONG 258=8", "SET_LONG 5792=1",
          "SET_LONG 1690=-1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 5792=1",
          "SET_LONG 1690=-2", "SET_LONG 277=1", "SET_LONG 258=1", "SET_LONG 5792=1",
          "SET_LONG 1690=0", "refresh 5006"},
         "T:Detect automatically", true},
        {"detection without the host core: third front window offered, back not", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 5792, 1); OfferCount(d, 1708, 3); OfferCount(d, 1707, 2); d.SetLong(277, 3); d.SetLong(258, 8); },
         {"T:Detect automatically", "T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:24-bit Color", true,
         {"SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 277=3", "SET_LONG 258=8"},
         "T:Detect automatically",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0",
          "SET_LONG 1690=1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 5792=1",
          "SET_LONG 1690=2", "SET_LONG 277=1", "SET_LONG 258=1", "SET_LONG 5792=1",
          "SET_LONG 1690=3", "SET_LONG 5792=0",
          "SET_LONG 1690=-1", "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 5792=1",
          "SET_LONG 1690=-2", "SET_LONG 277=1", "SET_LONG 258=1", "SET_LONG 5792=1",
          "SET_LONG 1690=0",
          "SET_LONG 277=3", "SET_LONG 258=8", "SET_LONG 277=1", "SET_LONG 258=1", "refresh 5006"},
         "T:Detect automatically"},
        {"automatic resolution is off while a mode is written, on again after", 5006,
         [](ScriptedDriver& d) { d.SetLong(1964, 1); d.SetLong(277, 1); d.SetLong(258, 8); },
         {"T:Black and White", "T:256-level Gray", "T:24-bit Color"}, "T:256-level Gray", true, {},
         "T:24-bit Color",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0", "SET_LONG 1964=0", "SET_LONG 277=3", "SET_LONG 258=8",
          "SET_LONG 1964=1", "refresh 5006"},
         "T:24-bit Color", true},
        {"error diffusion is recognised by its translated name; black and white clears it", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 1280, 1); d.SetLong(277, 1); d.SetLong(258, 1); d.SetAscii(1280, "T:Error Diffusion"); },
         {"T:Black and White", "T:Error Diffusion", "T:256-level Gray", "T:24-bit Color"}, "T:Error Diffusion", true, {},
         "T:Black and White",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0", "SET_LONG 277=1", "SET_LONG 258=1", "refresh 5006"},
         "T:Black and White", true},
        {"choosing error diffusion writes its untranslated name", 5006,
         [](ScriptedDriver& d) { OfferCount(d, 1280, 1); d.SetLong(277, 1); d.SetLong(258, 1); d.SetAscii(1280, "None"); },
         {"T:Black and White", "T:Error Diffusion", "T:256-level Gray", "T:24-bit Color"}, "T:Black and White", true, {},
         "T:Error Diffusion",
         {"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0", "SET_LONG 277=1", "SET_LONG 258=1",
          "SET_ASCII 1280=Error Diffusion", "refresh 5006"},
         "T:Error Diffusion", true},

        // Resolution
        {"moire filter off: nothing above 300 dpi", 5009,
         [](ScriptedDriver& d) { d.SetRationalChoices(282, {{300, 1}, {600, 1}}); d.SetRational(282, {300, 1}); },
         {"300 dpi"}, "300 dpi", true, {}, nullptr, {}},
        {"moire filter unreadable: nothing above 300 dpi either", 5009,
         [](ScriptedDriver& d) { d.SetRationalChoices(282, {{300, 1}, {600, 1}}); d.Fail(0x310, 4189, -4400); d.SetRational(282, {300, 1}); },
         {"300 dpi"}, "300 dpi", true, {}, nullptr, {}},
        {"moire filter on: 600 listed; a zero denominator keeps the numerator", 5009,
         [](ScriptedDriver& d) {
             // 4189 = 1 is what lets 600 dpi in; the two rows above lose it. The choices come to
             // 200 (denominator 0, numerator kept), 300/1 = 300 and 1200/2 = 600.
             d.SetLong(4189, 1); d.SetRationalChoices(282, {{200, 0}, {300, 1}, {1200, 2}});
             // The current resolution is given as 1200/2, so the selection has to be found for the
             // quotient 600.
             d.SetRational(282, {1200, 2});
         },
         {"200 dpi", "300 dpi", "600 dpi"}, "600 dpi", true, {}, nullptr, {}},
        {"300 to 200 dpi carries the area in 1/1200 inch, margin off and back", 5009,
         [](ScriptedDriver& d) {
             // Both resolutions are plain quotients, so the area goes from 300 to 200 dpi and each
             // exact value shrinks to two thirds.
             d.SetRationalChoices(282, {{200, 1}, {300, 1}}); d.SetRational(282, {300, 1});
             // 286 and 287 take the exact path: 300 px is 1200 units and becomes 200 px, 150 px is
             // 600 units and becomes 100 px. The sizes in 256 and 257 take the path through
             // millimetres. 5316 starts at 7 so that writing it back can be told from the 0
             // written first.
             d.SetLong(286, 300); d.SetLong(287, 150); d.SetLong(256, 2480); d.SetLong(257, 3508); d.SetLong(5316, 7);
         },
         {"200 dpi", "300 dpi"}, "300 dpi", true, {},
         // 2480 px: 2481·254/3000 = 210 mm = 9921/1200 in, 200·9921/1200 = 1653; 3508 px: 297 mm = 14031, 2338
         "200 dpi",
         {"SET_LONG 5316=0", "SET_RATIONAL 282=200/1", "SET_LONG 286=200", "SET_LONG 287=100", "SET_LONG 256=1653", "SET_LONG 257=2338",
          "SET_LONG 5316=7", "refresh 5009"},
         "200 dpi"},
        {"a resolution of 0/1: the new resolution only", 5009,
         [](ScriptedDriver& d) { d.SetRationalChoices(282, {{200, 1}, {300, 1}}); d.SetRational(282, {0, 1}); d.SetLong(256, 2480); },
         {"200 dpi", "300 dpi"}, "", true, {}, "200 dpi", {"SET_RATIONAL 282=200/1", "refresh 5009"}, "200 dpi"},
        {"a resolution below its denominator (1/2): the new resolution only", 5009,
         [](ScriptedDriver& d) {
             // 1/2 truncates to 0 dpi, which matches neither item, so nothing is selected at
             // first. PixelsToAreaUnits must not get a resolution of 0, so the change has to leave
             // the area alone.
             d.SetRationalChoices(282, {{200, 1}, {300, 1}}); d.SetRational(282, {1, 2});
             // Gives the area a width, so that the missing write to 256 shows that it was not
             // converted.
             d.SetLong(256, 2480);
         },
         {"200 dpi", "300 dpi"}, "", true, {}, "300 dpi", {"SET_RATIONAL 282=300/1", "refresh 5009"}, "300 dpi"},
        {"automatic resolution: one disabled item", 5009,
         [](ScriptedDriver& d) { d.SetRationalChoices(282, {{300, 1}}); d.SetRational(282, {300, 1}); d.SetLong(1964, 1); },
         {"T:Detect automatically"}, "T:Detect automatically", false, {}, nullptr, {}},
        {"TAG_USER91 bit 0x02 locks the list before automatic resolution counts", 5009,
         [](ScriptedDriver& d) { d.SetRationalChoices(282, {{300, 1}}); d.SetRational(282, {300, 1}); d.SetLong(1964, 1); d.SetLong(1890, 2); },
         {"300 dpi"}, "300 dpi", false, {}, nullptr, {}},

        // Scanning side
        {"flatbed: Simplex only, disabled", 5008,
         [](ScriptedDriver& d) { d.SetLong(2177, 1); d.SetChoices(1300, {3, 4}); OfferCount(d, 1793, 2); OfferCount(d, 1831, 2); },
         {"T:Simplex"}, "T:Simplex", false, {}, nullptr, {}},
        {"single page scanning: Simplex only, disabled", 5008,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); d.SetLong(5363, 1); d.SetChoices(1300, {3, 4}); },
         {"T:Simplex"}, "T:Simplex", false, {}, nullptr, {}},
        {"automatic place: the side from TAG_USER125; skip blank page writes 2 and scan ahead", 5008,
         [](ScriptedDriver& d) {
             // With place 0 the side comes from 1925, where 1 selects Duplex; 1300 only offers its
             // choices here. The counts for 1793 and 1831 bring in Skip blank page and Folio. On
             // the change 1925 is written twice, first 0 with the common reset and then 2 for the
             // chosen item, and both writes are expected.
             d.SetLong(2177, 0); d.SetChoices(1300, {3, 4}); OfferCount(d, 1793, 2); OfferCount(d, 1831, 2); d.SetLong(1925, 1);
         },
         {"T:Simplex", "T:Duplex", "T:Skip blank page", "T:Folio"}, "T:Duplex", true, {},
         "T:Skip blank page",
         {"SET_LONG 1831=0", "SET_LONG 1793=0", "SET_LONG 1925=0", "SET_LONG 1925=2", "SET_LONG 1293=1", "SET_LONG 5363=0", "refresh 5008"},
         "T:Skip blank page"},
        {"main scanner: duplex from TAG_SCANTYPE; folio sets TAG_USER32", 5008,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); d.SetChoices(1300, {3, 4}); OfferCount(d, 1831, 2); d.SetLong(1300, 4); },
         {"T:Simplex", "T:Duplex", "T:Folio"}, "T:Duplex", true, {},
         "T:Folio", {"SET_LONG 1831=0", "SET_LONG 1793=0", "SET_LONG 1925=0", "SET_LONG 1831=1", "refresh 5008"}, "T:Folio"},
        {"main scanner without duplex: Simplex writes TAG_SCANTYPE 3", 5008,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); d.SetChoices(1300, {3}); d.SetLong(1300, 4); },
         {"T:Simplex"}, "", true, {},
         "T:Simplex", {"SET_LONG 1831=0", "SET_LONG 1793=0", "SET_LONG 1925=0", "SET_LONG 1300=3", "refresh 5008"}, "T:Simplex"},

        // Scanning option
        {"flatbed: Scan Single Page only, disabled", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 1); }, {"T:Scan Single Page"}, "T:Scan Single Page", false, {}, nullptr, {}},
        {"skip blank page on: Scan Ahead only, disabled", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); d.SetLong(1793, 1); }, {"T:Scan Ahead"}, "T:Scan Ahead", false, {}, nullptr, {}},
        {"all three; scan ahead clears single page", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); d.SetLong(5363, 1); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Scan Single Page", true, {},
         "T:Scan Ahead", {"SET_LONG 1293=1", "SET_LONG 5363=0", "refresh 5034"}, "T:Scan Ahead"},
        {"single page at the main scanner: simplex", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Standard image", true, {},
         "T:Scan Single Page",
         {"SET_LONG 1293=0", "SET_LONG 5363=1", "SET_LONG 1831=0", "SET_LONG 1793=0", "SET_LONG 1300=3", "refresh 5034"},
         "T:Scan Single Page"},
        {"single page in the automatic place: TAG_USER125 back to 0", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 0); d.SetLong(1293, 1); },
         {"T:Standard image", "T:Scan Ahead", "T:Scan Single Page"}, "T:Scan Ahead", true, {},
         "T:Scan Single Page",
         {"SET_LONG 1293=0", "SET_LONG 5363=1", "SET_LONG 1831=0", "SET_LONG 1793=0", "SET_LONG 1925=0", "refresh 5034"},
         "T:Scan Single Page"},
        {"a modal request: the list empty, disabled and hidden", 5034,
         [](ScriptedDriver& d) { d.SetLong(2177, 2); }, {}, "", false, {}, nullptr, {}, "", false, false, 0, 1, false},
    };
    // The modal row comes last for list 5034. A row for that list added after it starts with a
    // list that is empty, disabled and hidden.
    return rows;
}

// Runs each row in two steps on one open dialog. First the row's driver, UI object and modules are
// put in place, the list is filled, and its items, state and writes are compared. Then, if the row
// names an item, the record is cleared, the item is chosen and the writes of that change are
// compared in order. The checks on the list are EXPECTs, so a mismatch does not stop the remaining
// rows.
TEST(SettingControls, ListsFollowTheDriverAndWriteTheirTags) {
    // This driver and its UI object serve the dialog while it opens, between rows and while it
    // closes. They are declared before the dialog and so outlive it.
    ScriptedDriver opening;
    UIObjectForTests openingUI(opening);
    CMainDlg dialog(opening, openingUI.get());
    ASSERT_TRUE(dialog.Open());
    HWND window = dialog.GetSafeHwnd();
    for (const ControlRow& row : Rows()) {
        SCOPED_TRACE(row.what);
        ScriptedDriver driver;
        // Marks the texts before the script runs, so a script can still replace a translation. The
        // expected items then carry "T:" where a text went through the translation, and page size
        // names, which do not, stay bare.
        MarkTranslations(driver);
        row.script(driver);
        UIObjectForTests ui(driver);
        // Options and modal reach the controls through the UI object, so they must be set before
        // the fill.
        ui.SetRequest(row.options, row.modal);
        // From here on the controls read and write the row's driver. Bind also drops the notes of
        // the row before.
        dialog.Bind(driver, ui.get());
        // The doubles live to the end of the round, because the change, and not just the fill,
        // depends on which modules are loaded. A null name stands for a module that the row wants
        // absent.
        LoadedDouble hostCore(row.hostCore ? "KelvoCore.dll" : nullptr);
        LoadedDouble twainBridge(row.twainBridge ? "twpix32.dll" : nullptr);
        // Checks both directions: a module missing here, or one still loaded from an earlier row,
        // would send the mode list down another path and make the row's expected writes wrong. The
        // test stops at once in that case.
        ASSERT_EQ(GetModuleHandleA("KelvoCore.dll") != nullptr, row.hostCore);
        ASSERT_EQ(GetModuleHandleA("twpix32.dll") != nullptr, row.twainBridge);

        FillControl(dialog, row.control);
        EXPECT_EQ(Items(window, row.control), row.items);
        EXPECT_EQ(Selected(window, row.control), row.selected);
        EXPECT_EQ(Enabled(window, row.control), row.enabled);
        EXPECT_EQ(Visible(window, row.control), row.visible);
        // Must come before the record is cleared for the change. Reading the items and the state
        // above adds no writes to the sequence.
        EXPECT_EQ(dialog.Sequence(), row.fillWrites);
        if (row.check) row.check(driver);
        if (row.choose) {
            // Clears the driver's record and the owner's notes together, so that changeWrites
            // starts at the choice and the note positions count from an empty record.
            dialog.ClearRecord();
            EXPECT_TRUE(Choose(window, row.control, row.choose));
            EXPECT_EQ(dialog.Sequence(), row.changeWrites);
            // Looks at the list after its own handler has run, so it shows what the control
            // selected in answer to the new tags and not only what was picked.
            if (!row.selectedAfter.empty()) {
                EXPECT_EQ(Selected(window, row.control), row.selectedAfter);
            }
        }
        // The row's UI object and driver end with this round. Bound back to the opening pair, the
        // dialog holds no pointer to them until the next Bind.
        dialog.Bind(opening, openingUI.get());
    }
    // Closes the window while the dialog, the opening driver and its UI object still exist.
    dialog.DestroyWindow();
}

// Covers a value that no list item carries, which the table cannot do because it picks items by
// their text. Apply is called directly, without a fill before it.
TEST(SettingControls, ModeApplyOfAnUnknownValueWritesOnlyTheReset) {
    ScriptedDriver driver;
    MarkTranslations(driver);
    UIObjectForTests ui(driver);
    CMainDlg dialog(driver, ui.get());
    ASSERT_TRUE(dialog.Open());
    // The low word 0x1234 is not 0, so by the item layout this is a tag item, with 0 as its value,
    // and not an image format.
    dialog.m_mode.Apply(0x00001234);
    // These are the three writes with which the mode changes in the table begin; no mode follows
    // them. There is no refresh either, so Apply alone does not notify the owner. As the record
    // was never cleared, this also shows that opening the dialog writes nothing.
    EXPECT_EQ(dialog.Sequence(), (Strings{"SET_ASCII 1280=T:None", "SET_LONG 4880=0", "SET_LONG 5792=0"}));
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace orvtest
