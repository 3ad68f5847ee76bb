// Which pipeline a page gets and which steps its lists hold, in which order,
// over a scripted scan information. Expected lists are written out as the
// lists are defined, step by step.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BlockProcess.h"
#include "DetectPageType2.h"
#include "DetectPageTypeProcess.h"
#include "ListBuilders.h"
#include "ModuleFolder.h"
#include "OrvRetouch.h"
#include "PageProcess.h"
#include "RetouchDoubles.h"
#include "BinaryImageFilter.h"
#include "StepMakers.h"

using namespace orv;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

// Short names for the two sides of a scan setting: depth(S, 8).depth(A, 1) scripts a page scanned
// at 8 bits and delivered at 1 bit. The step lists depend on the difference between the two.
constexpr int32_t S = ALMANAC_SCANNER;
constexpr int32_t A = ALMANAC_APP;

using Names = std::vector<std::string>;

// Takes class names in list order and keeps duplicates, so comparing the result with an expected
// Names checks membership, order and count at once. The names are copied, so the result stays
// valid after the list is gone.
Names NamesOf(const CStepList& list) {
    Names names;
    for (COrvIPModule* step : list.steps()) names.push_back(step->class_name());
    return names;
}

// The kind of every class as the step kinds are defined.
int32_t ExpectedKind(const std::string& name) {
    if (name == "CGamma") return 1;
    if (name == "COrvEdge" || name == "COrvEdgeBlock") return 2;
    if (name == "CDeleteHole") return 3;
    // The band variant of a step has the same kind as its page variant. Moire reduction with
    // conversion and plain conversion share kind 4 as well.
    if (name == "CReduceMoireResolutionConvert" || name == "CReduceMoireResolutionConvertBlock" ||
        name == "CResolutionConvert")
        return 4;
    if (name == "COrvAutoOrientation") return 5;
    if (name == "CRemoveLamp") return 6;
    if (name == "CStoreOriginalImage") return 7;
    if (name == "CCutOut") return 8;
    // Steps without a special kind, such as CSRGB, COrvRotate and CBinalize, report 0. A new class
    // with a kind of its own needs a line above, or the kind checks fail for it.
    return 0;
}

// Uses EXPECT, so one wrong kind does not hide the others in the list. The case text is passed in
// because the calls come from table loops.
void ExpectKinds(const CStepList& list, const std::string& what) {
    for (COrvIPModule* step : list.steps())
        EXPECT_EQ(ExpectedKind(step->class_name()), step->get_kind()) << what << ": " << step->class_name();
}

// The PFS.ini beside the code under test (the test program's folder).
class PfsFile {
public:
    // Only works out the path and writes nothing: a PfsFile on which set is not called creates no
    // file, and the test of the defaults relies on that.
    PfsFile() : m_path(FileBesideModule(ThisModule(), "PFS.ini")) {}
    // Removes the file at the end of the test, also when an ASSERT returns early, so the switches
    // do not leak into later tests that build band lists.
    ~PfsFile() { DeleteFileA(m_path.c_str()); }
    // Writes into the PFS section. Setting a key again replaces its value, so one PfsFile can
    // serve a whole table of cases.
    void set(const char* key, int value) {
        WritePrivateProfileStringA("PFS", key, std::to_string(value).c_str(), m_path.c_str());
    }

private:
    std::string m_path;
};

// Walks the ids from 0 up to StepId::Count, so the ids must stay contiguous with Count last. For
// each id the maker row's name, the made object's name and the expected kind must agree.
TEST(StepMakers, EveryClassHasItsNameAndKind) {
    for (int32_t id = 0; id < static_cast<int32_t>(StepId::Count); ++id) {
        const StepMaker& row = StepMakerOf(static_cast<StepId>(id));
        COrvIPModule* step = MakeStep(static_cast<StepId>(id));
        ASSERT_NE(nullptr, step) << row.className;
        EXPECT_STREQ(row.className, step->class_name());
        EXPECT_EQ(ExpectedKind(row.className), step->get_kind()) << row.className;
        // The step was put in no list, so the test owns it and deletes it itself.
        delete step;
    }
}

// The choice runs from top to bottom. Page-type detection wins over band mode, but only on a
// colour scan: 24 bits with detection 1 and band 1 gives the page-type process, while 8 bits with
// detection 1 and band 3 gives the band process. Whatever is left goes to the page process.
TEST(PipelineChoice, DetectPageTypeThenBandModeThenPage) {
    enum class Core { PageType, Band, Page };
    struct Case {
        const char* what;
        int32_t scannerBpp, detectPageType, bandMode;
        Core core;
    } cases[] = {
        {"colour scan with detection, band mode asked", 24, 1, 1, Core::PageType},
        {"colour scan with detection", 24, 5, 0, Core::PageType},
        {"colour scan, band mode", 24, 0, 1, Core::Band},
        {"gray scan with detection, band mode", 8, 1, 3, Core::Band},
        {"colour scan, page mode", 24, 0, 0, Core::Page},
        {"band value below 1 is page mode", 8, 0, -1, Core::Page},
    };
    for (const Case& c : cases) {
        ScriptedAlmanac info;
        // Both sides get the same depth, so no case here involves a depth conversion.
        info.depth(S, c.scannerBpp).depth(A, c.scannerBpp);
        // AV_WINDOWS_NOT_READ carries the band mode. The values 1 and 3 both choose bands, 0 and
        // -1 the page, so the rule is "at least 1" and not "other than 0".
        info.value(AV_DETECT_PAGE_TYPE, c.detectPageType).value(AV_WINDOWS_NOT_READ, c.bandMode);
        COrvRetouch* retouch = new COrvRetouch;
        ASSERT_EQ(0, retouch->Init(&info)) << c.what;
        IOrvRetouch* core = retouch->core();
        // The three process classes are told apart by dynamic_cast, which also fails on a null
        // core, so a missing core is reported as the wrong kind.
        switch (c.core) {
        case Core::PageType: EXPECT_NE(nullptr, dynamic_cast<CDetectPageTypeProcess*>(core)) << c.what; break;
        case Core::Band: EXPECT_NE(nullptr, dynamic_cast<COrvBlockProcess*>(core)) << c.what; break;
        case Core::Page: EXPECT_NE(nullptr, dynamic_cast<COrvPageProcess*>(core)) << c.what; break;
        }
        // UnInit must let go of the core while the COrvRetouch itself lives on; Release then drops
        // the test's reference to it. The borrowed core pointer is not used after this point.
        retouch->UnInit();
        EXPECT_EQ(nullptr, retouch->core());
        retouch->Release();
    }
}

// A colour window as the device scans it: 24 bits, 300 dpi, same area.
ScriptedAlmanac Colour() { return ScriptedAlmanac(); }

// Each case starts from the plain colour window, whose list is CSRGB, CGamma, COrvEdge,
// COrvRotate, and changes only what it names. The expected list therefore shows what a setting
// adds, replaces or removes, and where.
TEST(PageList, StepsAndOrder) {
    struct Case {
        const char* what;
        std::function<void(ScriptedAlmanac&)> setup;
        Names steps;
    } cases[] = {
        {"plain colour window", [](ScriptedAlmanac&) {}, {"CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"JPEG on a colour window", [](ScriptedAlmanac& i) { i.value(AV_COMPRESSION_JPEG, 1); },
         {"CSRGB", "CGamma", "COrvEdge", "COrvRotate", "CJpegCompression2"}},
        {"first window of two, lamp, orientation auto, barcode",
         [](ScriptedAlmanac& i) {
             // Lamp removal and the stored original come first, ahead of the image made for
             // detection. Orientation and barcode follow that image, and all five steps stand
             // before the colour steps.
             i.value(AV_CURRENT_WINDOW, 1).value(AV_REMOVE_LAMP, 1).value(AV_WINDOW_COUNT, 2);
             i.value(AV_ORIENTATION, 4).value(AV_BARCODE, 1);
         },
         {"CRemoveLamp", "CStoreOriginalImage", "CCreateImageForIP", "COrvAutoOrientation", "COrvBarcode", "CSRGB",
          "CGamma", "COrvEdge", "COrvRotate"}},
        {"second window: no lamp, store, orientation or barcode; the detection image stays for the barcode",
         [](ScriptedAlmanac& i) {
             // The same settings as the case above except for the window number. CCreateImageForIP
             // remains although COrvBarcode itself is gone.
             i.value(AV_CURRENT_WINDOW, 2).value(AV_REMOVE_LAMP, 1).value(AV_WINDOW_COUNT, 2);
             i.value(AV_ORIENTATION, 4).value(AV_BARCODE, 1);
         },
         {"CCreateImageForIP", "CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"a window smaller than the scan is cut out",
         [](ScriptedAlmanac& i) {
             // The current window is left as scripted by default; the count of 2 is enough to
             // bring in CStoreOriginalImage. It stands before CCutOut, so what is stored is the
             // page before the cut.
             i.value(AV_WINDOW_COUNT, 2);
             i.sides[1].width = 1000;
         },
         {"CStoreOriginalImage", "CCutOut", "CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"another left edge is cut out too", [](ScriptedAlmanac& i) { i.sides[1].left = 8; },
         {"CCutOut", "CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"resolution conversion, moire reduction",
         [](ScriptedAlmanac& i) {
             // 200 dpi against the scan's 300 calls for a conversion. With moire reduction on, one
             // combined step takes the place of CResolutionConvert, so the two do not appear
             // together.
             i.sides[1].xres = 200;
             i.value(AV_REDUCE_MOIRE, 1);
         },
         {"CReduceMoireResolutionConvert", "CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"resolution conversion", [](ScriptedAlmanac& i) { i.sides[1].xres = 150; },
         {"CResolutionConvert", "CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"erase back page: low 16 bits only",
         [](ScriptedAlmanac& i) { i.value(AV_ERASE_BACK_PAGE, 0x10002); },
         {"CSRGB", "CEraseBackPage", "CGamma", "COrvEdge", "COrvRotate"}},
        {"erase back page with the low 16 bits 0", [](ScriptedAlmanac& i) { i.value(AV_ERASE_BACK_PAGE, 0x10000); },
         {"CSRGB", "CGamma", "COrvEdge", "COrvRotate"}},
        {"gray from a colour scan, drop-out, custom gamma",
         [](ScriptedAlmanac& i) {
             // Drop-out and colour enhancement are both asked for, yet only CDropOut appears:
             // drop-out wins. CCustomGamma takes the place of CGamma, and CColorToGray that of
             // CSRGB.
             i.depth(A, 8).value(AV_DROP_OUT, 1).value(AV_ENHANCE_COLOR, 1).value(AV_CUSTOM_GAMMA, 1);
         },
         {"CDropOut", "CColorToGray", "CCustomGamma", "COrvEdge", "COrvRotate"}},
        {"gray, colour enhancement, background smoothing, auto resolution, JPEG",
         [](ScriptedAlmanac& i) {
             // CEnhanceColor works on colour, so it must stand before CColorToGray.
             // CAutoResolution comes after the rotation, and JPEG is last because no later step
             // could work on compressed data.
             i.depth(A, 8).value(AV_ENHANCE_COLOR, 1).value(AV_BACKGROUND_SMOOTHING, 1);
             i.value(AV_AUTO_RESOLUTION, 1).value(AV_COMPRESSION_JPEG, 1);
         },
         {"CEnhanceColor", "CColorToGray", "CGamma", "COrvEdge", "CBackgroundSmoothing", "COrvRotate",
          "CAutoResolution", "CJpegCompression2"}},
        {"auto size and deskew, hole removal, border",
         [](ScriptedAlmanac& i) {
             // The two settings together give the single step CAutoSizeAndDeskew instead of
             // CAutoSize followed by COrvDeskew. Hole removal comes after it and before the
             // rotation, border removal after the rotation.
             i.value(AV_AUTO_SIZE, 1).value(AV_DESKEW, 1).value(AV_DELETE_HOLE, 1).value(AV_REMOVE_BORDER, 1);
         },
         {"CSRGB", "CGamma", "COrvEdge", "CAutoSizeAndDeskew", "CDeleteHole", "COrvRotate", "CRemoveBorder"}},
        {"auto size alone", [](ScriptedAlmanac& i) { i.value(AV_AUTO_SIZE, 1); },
         {"CSRGB", "CGamma", "COrvEdge", "CAutoSize", "COrvRotate"}},
        {"deskew alone", [](ScriptedAlmanac& i) { i.value(AV_DESKEW, 2); },
         {"CSRGB", "CGamma", "COrvEdge", "COrvDeskew", "COrvRotate"}},
        {"1 bit from gray, fixed threshold; no JPEG on 1 bit",
         [](ScriptedAlmanac& i) {
             // The scan is gray already, so neither CSRGB nor CColorToGray is needed. Background
             // smoothing is dropped on a 1-bit page just as JPEG is.
             i.depth(S, 8).depth(A, 1).value(AV_COMPRESSION_JPEG, 1).value(AV_BACKGROUND_SMOOTHING, 1);
         },
         {"CGamma", "COrvEdge", "COrvRotate", "CBinalize"}},
        {"1 bit, dither wins over text enhancement",
         [](ScriptedAlmanac& i) { i.depth(S, 8).depth(A, 1).value(AV_DITHER, 1).value(AV_TEXT_ENHANCED, 2); },
         {"CGamma", "COrvEdge", "COrvRotate", "CDither"}},
        {"1 bit, text enhancement 1: gamma and edge go",
         [](ScriptedAlmanac& i) { i.depth(S, 8).depth(A, 1).value(AV_TEXT_ENHANCED, 1); },
         {"COrvRotate", "CVelmarTextEnhance"}},
        {"1 bit, table binarisation: custom gamma stays, hole removal follows the binariser, filters after it",
         [](ScriptedAlmanac& i) {
             // Text value 2 chooses CGrellin and removes COrvEdge. It would remove CGamma too, but
             // a custom gamma is kept. Dot and notch erasing together become the one step
             // CDotNotch.
             i.depth(S, 8).depth(A, 1).value(AV_TEXT_ENHANCED, 2).value(AV_CUSTOM_GAMMA, 1);
             i.value(AV_DELETE_HOLE, 1).value(AV_DOT_ERASE, 1).value(AV_NOTCH_ERASE, 1);
             i.value(AV_BINARY_FILTER_LEVEL, 3).value(AV_REMOVE_BORDER, 1);
         },
         {"CCustomGamma", "COrvRotate", "CGrellin", "CDeleteHole", "CDotNotch", "CKindle", "CRemoveBorder"}},
        {"1 bit from colour, another text value binarises by threshold; dot alone; filter level 1 is none",
         [](ScriptedAlmanac& i) {
             // The scan side stays at 24 bits, so CColorToGray is needed first. Text value 3
             // leaves gamma and edge in place, unlike 1 and 2, and filter level 1 adds no CKindle.
             i.depth(A, 1).value(AV_TEXT_ENHANCED, 3).value(AV_DOT_ERASE, 1).value(AV_BINARY_FILTER_LEVEL, 1);
         },
         {"CColorToGray", "CGamma", "COrvEdge", "COrvRotate", "CBinalize", "CDot"}},
        {"1 bit, notch alone",
         [](ScriptedAlmanac& i) { i.depth(S, 8).depth(A, 1).value(AV_NOTCH_ERASE, 1); },
         {"CGamma", "COrvEdge", "COrvRotate", "CBinalize", "CNotch"}},
    };
    for (const Case& c : cases) {
        ScriptedAlmanac info = Colour();
        c.setup(info);
        CStepList list;
        // A failed build ends the whole test, since the list would mean nothing; a wrong list,
        // checked with EXPECT below, lets the remaining cases run.
        ASSERT_EQ(0, create_ip_list(&info, list)) << c.what;
        EXPECT_EQ(c.steps, NamesOf(list)) << c.what;
        ExpectKinds(list, c.what);
    }
}

// The setting counts from 1, where 1 means no filter, while the mode counts from kBinFilterKindle.
// A value of 4 therefore gives kBinFilterKindle + 3.
TEST(PageList, TheBinaryFilterGetsTheLevelBelowTheValue) {
    ScriptedAlmanac info = Colour();
    info.depth(S, 8).depth(A, 1).value(AV_BINARY_FILTER_LEVEL, 4);
    CStepList list;
    ASSERT_EQ(0, create_ip_list(&info, list));
    // No border removal is scripted, which would follow the filter, so CKindle is the last step.
    // If another step is ever added behind it, this cast gives null and the next check stops the
    // test.
    auto* kindle = dynamic_cast<CKindle*>(list.steps().back());
    ASSERT_NE(nullptr, kindle);
    EXPECT_STREQ("CKindle", kindle->class_name());
    EXPECT_EQ(ip::kBinFilterKindle + 3, kindle->params().mode);
}

// Without band rotation, CUpDown is there when exactly one of two things holds: the upside-down
// switch is on, or the page is turned by 180. Switch on and no turn gives CUpDown; switch on and a
// turn of 180 cancel out. With band rotation on, or for a quarter turn, COrvRotateBlock takes its
// place.
TEST(BandList, StepsUnderBothSwitches) {
    struct Case {
        const char* what;
        int enableUpsideDown, rotateBlock;
        std::function<void(ScriptedAlmanac&)> setup;
        Names steps;
    } cases[] = {
        {"upside down on, no turn: bands turned", 1, 0, [](ScriptedAlmanac&) {},
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CUpDown", "CStockImage"}},
        {"upside down on, turned by 180", 1, 0, [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 2); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CStockImage"}},
        {"upside down off, turned by 180", 0, 0, [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 2); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CUpDown", "CStockImage"}},
        {"upside down off, no turn", 0, 0, [](ScriptedAlmanac&) {},
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CStockImage"}},
        {"band rotation offered", 1, 1, [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 1); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "COrvRotateBlock", "CStockImage"}},
        {"band rotation offered, no turn", 0, 1, [](ScriptedAlmanac&) {},
         {"CSRGB", "CGamma", "COrvEdgeBlock", "COrvRotateBlock", "CStockImage"}},
        // A quarter turn is made band by band whatever the switch: the page
        // came out unturned (and scrambled) without it.
        {"upside down on, turned by 270, no band rotation offered", 1, 0,
         [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 3); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "COrvRotateBlock", "CStockImage"}},
        {"upside down off, turned by 90, no band rotation offered", 0, 0,
         [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 1); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "COrvRotateBlock", "CStockImage"}},
        // Automatic has no direction in band mode: the page as read, upright.
        {"upside down on, automatic", 1, 0, [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 4); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CUpDown", "CStockImage"}},
        {"upside down off, automatic", 0, 0, [](ScriptedAlmanac& i) { i.value(AV_ORIENTATION, 4); },
         {"CSRGB", "CGamma", "COrvEdgeBlock", "CStockImage"}},
        {"cut, moire reduction, JPEG", 1, 0,
         [](ScriptedAlmanac& i) {
             // A different top edge alone brings in CCutOut. The turn of 180 with the switch on
             // keeps CUpDown out, so the list shows only what this case is about. JPEG stands
             // before CStockImage, which ends every band list here.
             i.sides[1].top = 10;
             i.sides[1].xres = 200;
             i.value(AV_REDUCE_MOIRE, 1).value(AV_COMPRESSION_JPEG, 1).value(AV_ORIENTATION, 2);
         },
         {"CCutOut", "CReduceMoireResolutionConvertBlock", "CSRGB", "CGamma", "COrvEdgeBlock",
          "CJpegCompressionBlock", "CStockImage"}},
        {"gray: conversion, drop-out, back page, custom gamma", 1, 0,
         [](ScriptedAlmanac& i) {
             // 600 dpi is above the scan's 300, so CResolutionConvert serves enlarging as well as
             // reducing. Drop-out and back-page erasing both run before CColorToGray.
             i.sides[1].xres = 600;
             i.depth(A, 8).value(AV_DROP_OUT, 1).value(AV_ERASE_BACK_PAGE, 3).value(AV_CUSTOM_GAMMA, 1);
             i.value(AV_ORIENTATION, 2);
         },
         {"CResolutionConvert", "CDropOut", "CEraseBackPage", "CColorToGray", "CCustomGamma", "COrvEdgeBlock",
          "CStockImage"}},
        {"1 bit: dither; no JPEG", 1, 0,
         [](ScriptedAlmanac& i) {
             i.depth(S, 8).depth(A, 1).value(AV_DITHER, 1).value(AV_COMPRESSION_JPEG, 1).value(AV_ORIENTATION, 2);
         },
         {"CGamma", "COrvEdgeBlock", "CDither", "CStockImage"}},
        {"1 bit: threshold", 1, 0,
         [](ScriptedAlmanac& i) { i.depth(S, 8).depth(A, 1).value(AV_TEXT_ENHANCED, 2).value(AV_ORIENTATION, 2); },
         {"CGamma", "COrvEdgeBlock", "CBinalize", "CStockImage"}},
    };
    // Lives for the whole table, so the file is deleted once, after the last case.
    PfsFile pfs;
    for (const Case& c : cases) {
        // Both switches are written for each case before its list is built, so no case inherits a
        // value from the one before.
        pfs.set("EnableUpsideDown", c.enableUpsideDown);
        pfs.set("RotateBlockSupported", c.rotateBlock);
        ScriptedAlmanac info = Colour();
        c.setup(info);
        CStepList list;
        ASSERT_EQ(0, create_ip_list_block(&info, list)) << c.what;
        EXPECT_EQ(c.steps, NamesOf(list)) << c.what;
        ExpectKinds(list, c.what);
    }
}

// One turn alone would not settle the first default. CUpDown without a turn and no CUpDown at 180
// fit only the switch being on. The absence of COrvRotateBlock from both lists shows that band
// rotation is off.
TEST(BandList, TheSwitchesDefaultToUpsideDownOnAndNoBandRotation) {
    PfsFile pfs;  // no file: the defaults
    ScriptedAlmanac info = Colour();
    CStepList list;
    ASSERT_EQ(0, create_ip_list_block(&info, list));
    EXPECT_EQ((Names{"CSRGB", "CGamma", "COrvEdgeBlock", "CUpDown", "CStockImage"}), NamesOf(list));
    info.value(AV_ORIENTATION, 2);
    CStepList turned;
    ASSERT_EQ(0, create_ip_list_block(&info, turned));
    EXPECT_EQ((Names{"CSRGB", "CGamma", "COrvEdgeBlock", "CStockImage"}), NamesOf(turned));
}

// The page-type process of a colour scan of the first of two windows, with
// lamp removal and a window smaller than the scan.
CDetectPageTypeProcess* PageTypeProcess(COrvRetouch* retouch, ScriptedAlmanac& info) {
    // Gives null both when Init fails and when another process was chosen, so callers assert on
    // the result. The pointer is borrowed: the process belongs to retouch, and a caller that needs
    // it after UnInit must take a reference.
    if (retouch->Init(&info) != 0) return nullptr;
    return dynamic_cast<CDetectPageTypeProcess*>(retouch->core());
}

TEST(PageTypeLists, FrontListThenThreeListsWithoutLampStoreAndCut) {
    ScriptedAlmanac info = Colour();
    // A length unlike the scan's is what puts CCutOut into the front list.
    info.sides[1].length = 3000;
    info.value(AV_DETECT_PAGE_TYPE, 2).value(AV_CURRENT_WINDOW, 1).value(AV_REMOVE_LAMP, 1);
    info.value(AV_WINDOW_COUNT, 2).value(AV_PAGE_TYPE_BINARY_MODE, 3).value(AV_DELETE_HOLE, 1);
    COrvRetouch* retouch = new COrvRetouch;
    CDetectPageTypeProcess* process = PageTypeProcess(retouch, info);
    ASSERT_NE(nullptr, process);
    EXPECT_EQ((Names{"CRemoveLamp", "CStoreOriginalImage", "CCutOut", "CDetectPageType2"}), NamesOf(process->front()));
    // The detection step must end the front list, since its answer decides which of the other
    // three lists the page takes. The scripted value 2 has to arrive in it unchanged.
    auto* detect = dynamic_cast<CDetectPageType2*>(process->front().steps().back());
    ASSERT_NE(nullptr, detect);
    EXPECT_EQ(2, detect->page_type());
    // Lamp removal, storing and cutting were done by the front list and must not be repeated here.
    // Colour and gray differ only in their first step.
    EXPECT_EQ((Names{"CSRGB", "CGamma", "COrvEdge", "CDeleteHole", "COrvRotate"}), NamesOf(process->colour()));
    EXPECT_EQ((Names{"CColorToGray", "CGamma", "COrvEdge", "CDeleteHole", "COrvRotate"}), NamesOf(process->gray()));
    // Binary mode 3 is the table binarisation: gamma and edge go, hole removal moves behind it.
    EXPECT_EQ((Names{"CColorToGray", "COrvRotate", "CGrellin", "CDeleteHole"}), NamesOf(process->binary()));
    retouch->UnInit();
    retouch->Release();
}

TEST(PageTypeLists, BinaryModeOneDithers) {
    ScriptedAlmanac info = Colour();
    // The binary list takes its method from AV_PAGE_TYPE_BINARY_MODE: 1 gives CDither and leaves
    // gamma and edge in place, where 3 gives CGrellin and removes them.
    info.value(AV_DETECT_PAGE_TYPE, 1).value(AV_PAGE_TYPE_BINARY_MODE, 1);
    COrvRetouch* retouch = new COrvRetouch;
    CDetectPageTypeProcess* process = PageTypeProcess(retouch, info);
    ASSERT_NE(nullptr, process);
    EXPECT_EQ((Names{"CDetectPageType2"}), NamesOf(process->front()));
    EXPECT_EQ((Names{"CColorToGray", "CGamma", "COrvEdge", "COrvRotate", "CDither"}), NamesOf(process->binary()));
    retouch->UnInit();
    retouch->Release();
}

TEST(PageTypeLists, SecondWindowKeepsItsOriginalUnlikeThePageList) {
    ScriptedAlmanac info = Colour();
    info.value(AV_DETECT_PAGE_TYPE, 1).value(AV_CURRENT_WINDOW, 2).value(AV_REMOVE_LAMP, 1);
    info.value(AV_WINDOW_COUNT, 2);
    COrvRetouch* retouch = new COrvRetouch;
    CDetectPageTypeProcess* process = PageTypeProcess(retouch, info);
    ASSERT_NE(nullptr, process);
    // For the second window the front list holds neither CRemoveLamp, though it is asked for, nor
    // CDetectPageType2; only the store step is left.
    EXPECT_EQ((Names{"CStoreOriginalImage"}), NamesOf(process->front()));
    retouch->UnInit();
    retouch->Release();

    // The same scan information goes straight to create_ip_list, which builds the plain page list
    // whatever the detection setting says. It has no CStoreOriginalImage for window 2, and that is
    // the difference the test records.
    CStepList pageList;
    ASSERT_EQ(0, create_ip_list(&info, pageList));
    EXPECT_EQ((Names{"CSRGB", "CGamma", "COrvEdge", "COrvRotate"}), NamesOf(pageList));
}

TEST(PageTypeLists, UnInitEmptiesAllFourLists) {
    ScriptedAlmanac info = Colour();
    info.value(AV_DETECT_PAGE_TYPE, 1);
    CDetectPageTypeProcess* process = nullptr;
    COrvRetouch* retouch = new COrvRetouch;
    process = PageTypeProcess(retouch, info);
    ASSERT_NE(nullptr, process);
    // UnInit makes retouch drop its core. Without this extra reference the process could be
    // destroyed there, and the list checks below would read freed memory. The Release after the
    // checks gives it back.
    process->AddRef();
    retouch->UnInit();
    EXPECT_TRUE(process->front().empty() && process->colour().empty() && process->gray().empty() &&
                process->binary().empty());
    process->Release();
    retouch->Release();
}

// Both questions answer yes unless the store holds an explicit 0. In the "colour" row no gray
// entry was set, so IsGray is true as well; a caller must ask IsColor first to tell a gray page
// from a colour one.
TEST(PageTypeTests, WhatTheDetectionLeftInTheStore) {
    struct Case {
        const char* what;
        std::function<void(MemoryStore&)> setup;
        bool colour, gray;
    } cases[] = {
        {"nothing stored: colour", [](MemoryStore&) {}, true, true},
        {"colour", [](MemoryStore& s) { s.set_long(INFO_PAGE_IS_COLOR, 1); }, true, true},
        {"gray", [](MemoryStore& s) { s.set_long(INFO_PAGE_IS_COLOR, 0); s.set_long(INFO_PAGE_IS_GRAY, 1); }, false, true},
        {"black and white", [](MemoryStore& s) { s.set_long(INFO_PAGE_IS_COLOR, 0); s.set_long(INFO_PAGE_IS_GRAY, 0); },
         false, false},
        {"an entry that holds no value counts as yes",
         [](MemoryStore& s) {
             s.set_long(INFO_PAGE_IS_COLOR, 0);
             // An image is stored where a number is expected, so the entry exists but cannot be
             // read as a long. IsGray must then answer as if the entry were missing. The Release
             // drops only the test's own reference.
             auto* image = new retouchtest::CountedImage("not a value");
             s.set_information(INFO_PAGE_IS_GRAY, image);
             image->Release();
         },
         false, true},
    };
    for (const Case& c : cases) {
        MemoryStore store;
        c.setup(store);
        EXPECT_EQ(c.colour, CDetectPageTypeProcess::IsColor(&store)) << c.what;
        EXPECT_EQ(c.gray, CDetectPageTypeProcess::IsGray(&store)) << c.what;
    }
    // With no store at all the answer is the same as with an empty one: colour.
    EXPECT_TRUE(CDetectPageTypeProcess::IsColor(nullptr));
}

}  // namespace
