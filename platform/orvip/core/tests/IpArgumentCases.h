// The argument table of orvip.dll's 30 entries, run against the portable
// entries (core tests) and against the DLL's exports (under Wine). Entries is
// any struct with one callable member per entry name.
//
// Each row starts from sound arguments for its entry (descriptors of real
// buffers, records of the right size with the values the callers put there),
// changes one thing and names the code it must answer. Sound arguments answer
// kErrNotSupported until the pixel work arrives (SoundAnswer); DetectWidth and
// EraseDot answer 0 for every failure.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/OrvIpApi.h"

// X-macro of the entry names: the caller defines X to turn each name into a declaration, a lookup
// or a member. EntryShapes names the same entries in the same order by hand, so a name added here
// needs a shape there too.
#define ORV_IP_ENTRY_LIST(X)                                                                                  \
    X(BinalizeRectEx) X(CreateBinalizeHandle) X(ReleaseBinalizeHandle) X(GetGammaData) X(GammaFuncEx)         \
    X(EdgeFuncStartEx) X(EdgeFuncContEx) X(EdgeFuncFinishEx) X(EdgeFuncEx) X(CreateEdgeFuncHandle)            \
    X(ReleaseEdgeFuncHandle) X(MaskFilterH) X(MaskFilterV) X(ResolutionConvertH) X(ResolutionConvertV)        \
    X(ReduceMoire) X(EraseBackPage) X(IsColorImage) X(BrightnessToSlicelevel) X(DetectOutline) X(ImageMask)   \
    X(ReleaseOutline) X(DetectWidth) X(DetectSlantAndSizeEx) X(RotateImage) X(ColorSaturation) X(BinFilter)   \
    X(DetectColorMode) X(DetectResolution) X(EraseDot)

namespace iptest {

using namespace orv;

// None means that the entry takes no such image: Describe then returns a zeroed descriptor and
// GenericRows writes no descriptor faults for it.
enum class Px { None, Binary, Gray, Colour };

// 40 pixels fill exactly 5 bytes at 1 bit per pixel, while a padded 1-bit line takes 8. That gap
// lets the table tell a line that is merely unpadded from one that is too short.
constexpr int32_t kWidth = 40;   // pixels of every test image
constexpr int32_t kLength = 30;  // lines
constexpr int32_t kDpi = 300;

// One zeroed buffer behind every descriptor: large enough for the widest
// line times the longest image of the table.
inline uint8_t* Pixels() {
    // A static local of an inline function, so it is one buffer for the whole program, and
    // destination and source share its bytes. The largest image the entries are meant to accept is
    // far below 65536 bytes: 41 colour pixels pad to 124 bytes, times 30 lines is 3720. A larger
    // image in a new row must still fit.
    static std::vector<uint8_t> buffer(1 << 16);
    return buffer.data();
}

// A sound descriptor: lines padded to 4 bytes, as the image objects keep them.
inline IPImageDesc Describe(Px px, int32_t width = kWidth, int32_t length = kLength) {
    IPImageDesc d{};
    // Here even the size stays 0, unlike EmptyImage, which is a valid record that describes no
    // pixels.
    if (px == Px::None) return d;
    d.size = ip::kImageDescSize;
    d.data = Pixels();
    d.width = width;
    d.length = length;
    d.bps = px == Px::Binary ? 1 : 8;
    d.spp = px == Px::Colour ? 3 : 1;
    // Rounds the bits of a line up to whole 32-bit words, then counts bytes. For 40 pixels: binary
    // (40 + 31) / 32 * 4 = 8, gray (320 + 31) / 32 * 4 = 40, colour (960 + 31) / 32 * 4 = 120.
    d.sync = (width * d.bps * d.spp + 31) / 32 * 4;
    // Exactly sync times length, 1200 bytes for the gray test image, so that taking off a single
    // byte already makes it a fault.
    d.data_size = d.sync * length;
    d.xres = kDpi;
    d.yres = kDpi;
    return d;
}

// The descriptor of no image, as callers make it for a missing band.
inline IPImageDesc EmptyImage() {
    IPImageDesc d{};
    // Size alone is set, so the record passes a size check and the entry gets as far as noticing
    // that there is no image in it.
    d.size = ip::kImageDescSize;
    return d;
}

// Every argument any entry takes, sound for that entry.
struct Args {
    // Both are overwritten by the constructor with the formats of the entry's shape.
    IPImageDesc dest{};
    IPImageDesc source{};
    // Reached through lamp.back and not passed as an argument, so the generic descriptor faults
    // don't touch it; Rows has its own rows for it. Its 12 by 10 size is repeated in the lamp
    // record.
    IPImageDesc back = Describe(Px::Gray, 12, 10);
    // A row asks for a null argument by setting a flag. Dest(), Source() and Rec() read the flags
    // when the call is made, after the row has been applied, so the descriptors and records stay
    // intact behind them.
    bool nullDest = false;
    bool nullSource = false;
    bool nullRecord = false;
    // The whole argument of BrightnessToSlicelevel, which takes neither descriptor nor record.
    int32_t level = 128;

    // One record serves the three Binalize entries; in the same way edge serves six entries and
    // outline three. A changed default here therefore moves the starting point of all of them.
    BinalizeParams binalize{ip::kBinalizeSize, ip::kBinalizeFixed, 128, 128, {}};
    GammaParams gamma{};
    // The one table behind all three gamma pointers; a row that needs a missing table clears a
    // pointer instead.
    uint8_t table[256] = {};
    EdgeParams edge{};
    ReduceMoireInfo moire{};
    EraseBackPageParams erase{ip::kEraseBackPageSize, 2};
    OutlineParams outline{};
    DetectWidthParams width{};
    LampParams lamp{};
    RotateImageParams rotate{};
    RotateImageExtension extension{};
    RotateImageExtensionData extensionData{};
    SmoothingParams smoothing{};
    BinFilterParams filter{ip::kBinFilterSize, ip::kBinFilterNotch, {}};
    DetectColorModeParams colourMode{};
    ColorJudgeParams colourJudge{};
    // Not linked to colourMode by default. The rows for the mode that needs it set colourMode.gray
    // themselves, and one row depends on that pointer being null.
    GrayJudgeParams grayJudge{};
    DetectResolutionParams resolution{};
    EraseDotParams dot{ip::kEraseDotSize, 1, 0};

    // The default member initialisers have all run before this body starts, so it may read dest
    // and back to fill the records that must agree with them. Every record is filled, whichever
    // entry is called, which keeps the rows free to use what they like.
    Args(Px destPx, Px sourcePx) : dest(Describe(destPx)), source(Describe(sourcePx)) {
        gamma.size = ip::kGammaSize;
        edge.size = ip::kEdgeSize;
        // Inside the accepted levels: the rows expect 0 and 6 to be refused.
        edge.level = 3;
        moire.size = ip::kReduceMoireSize;
        moire.command = ip::kMoireWholePage;
        // Half the resolution goes with half the size: 300 to 150 dpi, 40 to 20 pixels, 30 to 15
        // lines. A row that changes one of these numbers should keep the others in step unless the
        // mismatch is its point.
        moire.dest_xres = moire.dest_yres = 150;
        moire.dest_width = kWidth / 2;
        moire.dest_length = kLength / 2;
        moire.source_xres = moire.source_yres = kDpi;
        moire.source_width = kWidth;
        moire.source_length = kLength;
        outline.size = ip::kOutlineSize;
        // The largest value the table treats as sound; its rows expect 0 for the one field and
        // 1001 for the other to be refused.
        outline.value4 = outline.value8 = 1000;
        outline.black_slice = 128;
        // Sound values are negative here: the rows expect both 0 and -1001 to be refused.
        outline.value36 = -800;
        width.size = ip::kDetectWidthSize;
        width.slice = 50;
        lamp.size = ip::kLampSize;
        lamp.value4 = 12;
        lamp.mode = ip::kLampDetect;
        lamp.value76 = lamp.value80 = -1;
        // Copied from the back image because the entry compares them. A row that replaces back
        // with another size or resolution must set these again, or it gets kErrParameter for the
        // mismatch.
        lamp.back_width = back.width;
        lamp.back_length = back.length;
        lamp.back_xres = back.xres;
        rotate.size = ip::kRotateImageSize;
        // The record repeats the sizes of the descriptors and RotateImage checks them against each
        // other, so a row with another destination must change both places.
        rotate.dest_length = rotate.dest_length2 = rotate.dest_length3 = kLength;
        rotate.dest_width = rotate.dest_width2 = rotate.dest_width3 = kWidth;
        rotate.source_width = kWidth;
        // 24 for the colour destination that RotateImage starts from; a row with a gray
        // destination has to put 8 here.
        rotate.dest_bpp = dest.bps * dest.spp;
        rotate.flag61 = rotate.flag80 = 1;
        rotate.option92 = 7;
        for (int32_t& s : rotate.scale) s = 1000;
        extension.size = ip::kRotateExtensionSize;
        // The extension and its data carry the same size constant, but each is checked by itself:
        // one row spoils the first, another the second.
        extensionData = {ip::kRotateExtensionSize, {0, 128, 128, 0, 0}};
        smoothing.size = ip::kSmoothingSize;
        smoothing.value4 = 4;
        smoothing.value12 = -1;
        smoothing.value16 = 18;
        colourMode.size = ip::kDetectColorModeSize;
        colourMode.mode = ip::kDetectColour;
        colourJudge.size = ip::kColorJudgeSize;
        colourJudge.value16 = 5;
        colourJudge.table_state = 3;
        grayJudge.size = ip::kGrayJudgeSize;
        resolution.size = ip::kDetectResolutionSize;
        resolution.value4 = 4;
        resolution.value32 = 45;
        resolution.value36 = resolution.value40 = -1;
        // From here on the records are linked by pointers to members of this same object. Rows can
        // then change table, back or the extension data in place and the entry sees the change
        // through its record.
        gamma.tables[0] = gamma.tables[1] = gamma.tables[2] = table;
        lamp.back = &back;
        extension.data = &extensionData;
        rotate.extension = &extension;
        colourMode.colour = &colourJudge;
    }
    // The records point into the object itself: it stays where it is made.
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    // The shapes pass their images through these two and never take the address of a descriptor
    // directly; a call that did so would ignore the row that asks for null.
    IPImageDesc* Dest() { return nullDest ? nullptr : &dest; }
    IPImageDesc* Source() { return nullSource ? nullptr : &source; }
    template <class Record>
    Record* Rec(Record& r) {
        // Any record type goes through the one flag, as an entry takes at most one record as an
        // argument.
        return nullRecord ? nullptr : &r;
    }
};

// An entry's sound start: the descriptor formats it takes, its record and
// how to call it.
struct EntryShape {
    // Ties a row to its shape: FindShape compares it with Row::entry, and SoundAnswer and
    // FailsWithZero look it up as well.
    std::string name;
    Px dest;         // the one image of entries that take one
    Px source;
    bool record;     // takes a sized record (faulted by the generic rows)
    // Gives a reference to the size field inside the Args, so a generic row can spoil it without
    // knowing the record's type. It is empty when record is false and must not be called then.
    std::function<uint32_t&(Args&)> recordSize;
    // Holds a reference to the entries object given to EntryShapes, so that object has to outlive
    // the shapes.
    std::function<int32_t(Args&)> call;
};

// Entries whose success is non-zero answer 0 for every fault.
inline bool FailsWithZero(const std::string& entry) { return entry == "DetectWidth" || entry == "EraseDot"; }

// What an entry answers for its sound arguments once it does its work (the
// slice of level 128, EraseDot's success); kErrNotSupported before. The
// band-wise edge entries after the first and the mask need what an earlier
// call left (a pass, an outline). On the table's zeroed pixels DetectWidth
// finds an all-white 1-bit page; a black page gives RotateImage nothing to
// measure.
inline int32_t SoundAnswer(const std::string& entry) {
    // Built once, on first use. An entry that starts doing its work must be added here, or its
    // sound row goes on expecting kErrNotSupported.
    static const std::map<std::string, int32_t> working = {
        {"BinalizeRectEx", ip::kOk},
        {"CreateBinalizeHandle", ip::kOk},
        {"ReleaseBinalizeHandle", ip::kOk},
        {"ReduceMoire", ip::kOk},
        {"BrightnessToSlicelevel", 128},
        {"BinFilter", ip::kOk},
        {"DetectResolution", ip::kOk},
        {"EraseDot", 1},
        {"EdgeFuncStartEx", ip::kOk},
        {"EdgeFuncContEx", ip::kErrParameter},
        {"EdgeFuncFinishEx", ip::kErrParameter},
        {"EdgeFuncEx", ip::kOk},
        {"CreateEdgeFuncHandle", ip::kOk},
        {"ReleaseEdgeFuncHandle", ip::kOk},
        {"EraseBackPage", ip::kOk},
        {"DetectOutline", ip::kOk},
        {"ImageMask", ip::kErrParameter},
        {"ReleaseOutline", ip::kOk},
        {"DetectSlantAndSizeEx", ip::kOk},
        {"ColorSaturation", ip::kOk},
        {"GammaFuncEx", ip::kOk},
        {"DetectColorMode", ip::kOk},
        {"DetectWidth", 1},
        {"RotateImage", 1},
    };
    const auto it = working.find(entry);
    // Reached by the six entries the map leaves out: GetGammaData, the two MaskFilter and two
    // ResolutionConvert entries, and IsColorImage. Their fault rows still apply, so they have to
    // check their arguments before they answer kErrNotSupported.
    return it == working.end() ? ip::kErrNotSupported : it->second;
}

// Builds one shape per entry. The Entries type is a template parameter so that functions linked in
// and pointers loaded from a DLL both fit, as long as each name can be called as a member.
template <class Entries>
std::vector<EntryShape> EntryShapes(const Entries& e) {
    // Makes the recordSize accessor from a pointer to member. The reference return type is spelled
    // out because a lambda would otherwise return a copy, and the fault would then change nothing
    // in the record. It also needs each record's size to be a uint32_t.
    auto size = [](auto member) { return std::function<uint32_t&(Args&)>([member](Args& a) -> uint32_t& { return (a.*member).size; }); };
    std::vector<EntryShape> s;
    s.push_back({"BinalizeRectEx", Px::Binary, Px::Gray, true, size(&Args::binalize),
                 [&e](Args& a) { return e.BinalizeRectEx(a.Dest(), a.Source(), a.Rec(a.binalize)); }});
    // With Px::None twice this entry gets three generic rows: the sound call, the null record and
    // the wrong record size.
    s.push_back({"CreateBinalizeHandle", Px::None, Px::None, true, size(&Args::binalize),
                 [&e](Args& a) { return e.CreateBinalizeHandle(a.Rec(a.binalize)); }});
    s.push_back({"ReleaseBinalizeHandle", Px::None, Px::None, true, size(&Args::binalize),
                 [&e](Args& a) { return e.ReleaseBinalizeHandle(a.Rec(a.binalize)); }});
    s.push_back({"GetGammaData", Px::None, Px::None, true, size(&Args::gamma),
                 [&e](Args& a) { return e.GetGammaData(a.Rec(a.gamma)); }});
    // GammaFuncEx takes the source before the destination, as RotateImage does; the other entries
    // with two images take the destination first. Swapped arguments would still compile, since
    // both have the same type.
    s.push_back({"GammaFuncEx", Px::Colour, Px::Colour, true, size(&Args::gamma),
                 [&e](Args& a) { return e.GammaFuncEx(a.Source(), a.Dest(), a.Rec(a.gamma)); }});
    // The band-wise edge entries start from gray, while EdgeFuncEx below starts from colour.
    s.push_back({"EdgeFuncStartEx", Px::Gray, Px::Gray, true, size(&Args::edge),
                 [&e](Args& a) { return e.EdgeFuncStartEx(a.Dest(), a.Source(), a.Rec(a.edge)); }});
    s.push_back({"EdgeFuncContEx", Px::Gray, Px::Gray, true, size(&Args::edge),
                 [&e](Args& a) { return e.EdgeFuncContEx(a.Dest(), a.Source(), a.Rec(a.edge)); }});
    s.push_back({"EdgeFuncFinishEx", Px::Gray, Px::Gray, true, size(&Args::edge),
                 [&e](Args& a) { return e.EdgeFuncFinishEx(a.Dest(), a.Source(), a.Rec(a.edge)); }});
    s.push_back({"EdgeFuncEx", Px::Colour, Px::Colour, true, size(&Args::edge),
                 [&e](Args& a) { return e.EdgeFuncEx(a.Dest(), a.Source(), a.Rec(a.edge)); }});
    s.push_back({"CreateEdgeFuncHandle", Px::None, Px::None, true, size(&Args::edge),
                 [&e](Args& a) { return e.CreateEdgeFuncHandle(a.Rec(a.edge)); }});
    s.push_back({"ReleaseEdgeFuncHandle", Px::None, Px::None, true, size(&Args::edge),
                 [&e](Args& a) { return e.ReleaseEdgeFuncHandle(a.Rec(a.edge)); }});
    // No record, so the accessor is null; GenericRows looks at the record flag before it uses it.
    s.push_back({"MaskFilterH", Px::Gray, Px::Gray, false, nullptr,
                 [&e](Args& a) { return e.MaskFilterH(a.Dest(), a.Source()); }});
    s.push_back({"MaskFilterV", Px::Gray, Px::Gray, false, nullptr,
                 [&e](Args& a) { return e.MaskFilterV(a.Dest(), a.Source()); }});
    s.push_back({"ResolutionConvertH", Px::Gray, Px::Gray, false, nullptr,
                 [&e](Args& a) { return e.ResolutionConvertH(a.Dest(), a.Source()); }});
    s.push_back({"ResolutionConvertV", Px::Gray, Px::Gray, false, nullptr,
                 [&e](Args& a) { return e.ResolutionConvertV(a.Dest(), a.Source()); }});
    s.push_back({"ReduceMoire", Px::Gray, Px::Gray, true, size(&Args::moire),
                 [&e](Args& a) { return e.ReduceMoire(a.Dest(), a.Source(), a.Rec(a.moire)); }});
    s.push_back({"EraseBackPage", Px::Colour, Px::Colour, true, size(&Args::erase),
                 [&e](Args& a) { return e.EraseBackPage(a.Dest(), a.Source(), a.Rec(a.erase)); }});
    s.push_back({"IsColorImage", Px::Colour, Px::None, false, nullptr,
                 [&e](Args& a) { return e.IsColorImage(a.Dest()); }});
    // No images and no record: the generic part gives this entry its sound row alone, and its
    // limits are all in Rows.
    s.push_back({"BrightnessToSlicelevel", Px::None, Px::None, false, nullptr,
                 [&e](Args& a) { return e.BrightnessToSlicelevel(a.level); }});
    // The three outline entries share one record. ImageMask works from what is held in it, so on
    // fresh arguments it has no outline and answers kErrParameter.
    s.push_back({"DetectOutline", Px::Gray, Px::None, true, size(&Args::outline),
                 [&e](Args& a) { return e.DetectOutline(a.Dest(), a.Rec(a.outline)); }});
    s.push_back({"ImageMask", Px::Gray, Px::None, true, size(&Args::outline),
                 [&e](Args& a) { return e.ImageMask(a.Dest(), a.Rec(a.outline)); }});
    s.push_back({"ReleaseOutline", Px::None, Px::None, true, size(&Args::outline),
                 [&e](Args& a) { return e.ReleaseOutline(a.Rec(a.outline)); }});
    // DetectWidth answers 1 for its sound call and 0 for each fault; the rows still name the error
    // code, and Answer turns it into 0.
    s.push_back({"DetectWidth", Px::Binary, Px::None, true, size(&Args::width),
                 [&e](Args& a) { return e.DetectWidth(a.Dest(), a.Rec(a.width)); }});
    s.push_back({"DetectSlantAndSizeEx", Px::Colour, Px::None, true, size(&Args::lamp),
                 [&e](Args& a) { return e.DetectSlantAndSizeEx(a.Dest(), a.Rec(a.lamp)); }});
    // Source first here too. The record's sizes and bits per pixel were taken from the destination
    // this shape asks for.
    s.push_back({"RotateImage", Px::Colour, Px::Colour, true, size(&Args::rotate),
                 [&e](Args& a) { return e.RotateImage(a.Source(), a.Dest(), a.Rec(a.rotate)); }});
    s.push_back({"ColorSaturation", Px::Colour, Px::None, true, size(&Args::smoothing),
                 [&e](Args& a) { return e.ColorSaturation(a.Dest(), a.Rec(a.smoothing)); }});
    s.push_back({"BinFilter", Px::Binary, Px::Binary, true, size(&Args::filter),
                 [&e](Args& a) { return e.BinFilter(a.Dest(), a.Source(), a.Rec(a.filter)); }});
    s.push_back({"DetectColorMode", Px::Colour, Px::None, true, size(&Args::colourMode),
                 [&e](Args& a) { return e.DetectColorMode(a.Dest(), a.Rec(a.colourMode)); }});
    s.push_back({"DetectResolution", Px::Gray, Px::None, true, size(&Args::resolution),
                 [&e](Args& a) { return e.DetectResolution(a.Dest(), a.Rec(a.resolution)); }});
    s.push_back({"EraseDot", Px::Binary, Px::Binary, true, size(&Args::dot),
                 [&e](Args& a) { return e.EraseDot(a.Dest(), a.Source(), a.Rec(a.dot)); }});
    return s;
}

// One row: an entry, what is changed, and the code it must answer.
struct Row {
    // Must match the name of a shape exactly; ExpectTable stops at a row whose entry it can't
    // find.
    std::string entry;
    // Free text for the failure message; it has no part in choosing or running the row.
    std::string change;
    // The code by which the rule is known, even for DetectWidth and EraseDot. Their slice 256 or
    // gray destination rows say kErrParameter or kErrPixelFormat, and the test compares with 0.
    int32_t expected;
    // Gets a fresh, sound Args and changes it in place, just before the call.
    std::function<void(Args&)> apply;
};

// Faults of one descriptor, applied to every descriptor every entry takes.
struct DescriptorFault {
    const char* change;
    int32_t expected;
    std::function<void(IPImageDesc&)> apply;
};

inline std::vector<DescriptorFault> DescriptorFaults() {
    return {
        {"size 51", ip::kErrRecordSize, [](IPImageDesc& d) { d.size = 51; }},
        {"size 0", ip::kErrRecordSize, [](IPImageDesc& d) { d.size = 0; }},
        {"width 0", ip::kErrGeometry, [](IPImageDesc& d) { d.width = 0; }},
        {"width -1", ip::kErrGeometry, [](IPImageDesc& d) { d.width = -1; }},
        {"length 0", ip::kErrGeometry, [](IPImageDesc& d) { d.length = 0; }},
        {"4 bits per sample", ip::kErrPixelFormat, [](IPImageDesc& d) { d.bps = 4; }},
        {"2 samples per pixel", ip::kErrPixelFormat, [](IPImageDesc& d) { d.spp = 2; }},
        {"sync one byte short of a line", ip::kErrSync,
         [](IPImageDesc& d) {
             // Counts from the unpadded line, not from the padded sync: a 1-bit line needs 5 bytes
             // and gets 4 here. Taking one from its padded 8 would leave 7, which still holds the
             // line and is no fault.
             d.sync = (d.width * d.bps * d.spp + 7) / 8 - 1;
             // Follows the shorter sync, so the data size is right for it and the sync is the one
             // thing wrong.
             d.data_size = d.sync * d.length;
         }},
        {"data size one byte short", ip::kErrDataSize, [](IPImageDesc& d) { d.data_size -= 1; }},
        {"sync x length beyond 32 bits", ip::kErrDataSize,
         [](IPImageDesc& d) {
             // The smallest length whose product no longer fits. For a sync of 40: 2147483647 / 40
             // + 1 = 53687092 lines, and 40 times that is 2147483680, just past INT32_MAX.
             d.length = INT32_MAX / d.sync + 1;
             // Stores the wrapped product, -2147483616 for a sync of 40. An entry that multiplied
             // in 32 bits could find it equal and accept the image, so this row demands a wider
             // check. The product is formed unsigned because signed overflow is undefined.
             d.data_size = static_cast<int32_t>(static_cast<uint32_t>(d.sync) * static_cast<uint32_t>(d.length));
         }},
        {"no pixels", ip::kErrNullArgument, [](IPImageDesc& d) { d.data = nullptr; }},
    };
}

// Every row of the table: sound calls, the generic faults of descriptors and
// records, and each entry's own rules.
inline std::vector<Row> Rows() {
    using namespace ip;
    std::vector<Row> rows;
    // Shortens the rows below and moves the strings and the function into the new row.
    auto add = [&rows](std::string entry, std::string change, int32_t expected, std::function<void(Args&)> apply) {
        rows.push_back({std::move(entry), std::move(change), expected, std::move(apply)});
    };
    // Sound calls in the other forms the callers use (each entry's plain
    // sound call is a row of GenericRows).
    add("BinalizeRectEx", "dither mode", kOk, [](Args& a) { a.binalize.mode = kBinalizeDither; });
    add("CreateBinalizeHandle", "text mode", kOk, [](Args& a) { a.binalize.mode = kBinalizeText; });
    // Gray uses the first table alone, so the other two may be null. For colour, a later row
    // expects a missing third table to be replaced by the first.
    add("GammaFuncEx", "gray page with one table", kOk, [](Args& a) {
        a.dest = a.source = Describe(Px::Gray);
        a.gamma.tables[1] = a.gamma.tables[2] = nullptr;
    });
    // 0x203 is the colour offset plus level 3. The levels above the offset have the same upper
    // limit as the plain ones: 0x206 is refused just as 6 is.
    add("EdgeFuncEx", "colour level 0x203", kOk, [](Args& a) { a.edge.level = kEdgeColourLevel + 3; });
    // 29 lines for 30 are accepted, as one line is held back for the next band. Four lines fewer,
    // in the next row, are refused, so the allowance isn't open-ended.
    add("EdgeFuncStartEx", "destination one line shorter (the held line)", kOk,
        [](Args& a) { a.dest = Describe(Px::Gray, kWidth, kLength - 1); });
    add("EdgeFuncStartEx", "destination shorter than the lines given", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Gray, kWidth, kLength - 4); });
    // The empty source means that no band is left, so the complaint is about the missing pass.
    // Null pixels with a width of 40 remain kErrNullArgument and width 0 with pixels remains
    // kErrGeometry in the generic rows, so neither field alone marks an empty band.
    add("EdgeFuncFinishEx", "no last band and no pass", kErrParameter, [](Args& a) { a.source = EmptyImage(); });
    // A value that no start call in this row handed out. The entry has to recognise it as unknown
    // and answer, not use it.
    add("EdgeFuncContEx", "a pass no longer held", kErrParameter, [](Args& a) { a.edge.in_progress = 12345; });
    // Set-up reads its sizes from the record, so both descriptors may be null; the band commands
    // below insist on theirs.
    add("ReduceMoire", "set-up without descriptors", kOk, [](Args& a) {
        a.moire.command = kMoireSetUp;
        a.nullDest = a.nullSource = true;
    });
    // These are fresh arguments, so nothing was set up in this record: releasing nothing counts as
    // success.
    add("ReduceMoire", "release without descriptors", kOk, [](Args& a) {
        a.moire.command = kMoireRelease;
        a.nullDest = a.nullSource = true;
    });
    add("ReduceMoire", "end of page without a band or a set-up", kErrParameter, [](Args& a) {
        a.moire.command = kMoireEndOfPage;
        a.source = EmptyImage();
    });
    add("ReduceMoire", "later band without a set-up", kErrParameter, [](Args& a) {
        a.moire.command = kMoireLaterBand;
        a.dest = Describe(Px::Gray, kWidth / 2, 7);
    });
    add("EraseBackPage", "level 6", kOk, [](Args& a) { a.erase.level = 6; });
    add("EraseBackPage", "level 0", kOk, [](Args& a) { a.erase.level = 0; });
    // With the sound call these rows give three points on one line: level 1 to 32, 128 to 128 and
    // 255 to 224, which is 96 up for each 127 levels.
    add("BrightnessToSlicelevel", "level 1: the lowest slice", 32, [](Args& a) { a.level = 1; });
    add("BrightnessToSlicelevel", "level 255: the highest slice", 224, [](Args& a) { a.level = 255; });
    // The generic row without pixels expects kErrNullArgument, because the default mode is
    // kLampDetect. In kLampRemove the same null pointer is accepted, so the mode decides whether
    // pixels are needed.
    add("DetectSlantAndSizeEx", "second call without the page's pixels", kOk, [](Args& a) {
        a.lamp.mode = kLampRemove;
        a.dest.data = nullptr;
    });
    add("RotateImage", "gray into a wider page", kErrNotSupported, [](Args& a) {
        a.source = Describe(Px::Gray);
        a.dest = Describe(Px::Gray, kWidth + 8, kLength + 6);
        // Descriptor and record move together, to 48 by 36 pixels at 8 bits; otherwise the
        // geometry and format rules would answer first.
        a.rotate.dest_width = kWidth + 8;
        a.rotate.dest_length = kLength + 6;
        a.rotate.dest_bpp = 8;
    });
    add("BinFilter", "kindle level 6", kOk, [](Args& a) { a.filter.mode = kBinFilterKindle + 6; });
    add("BinFilter", "lines not padded", kOk, [](Args& a) {
        for (IPImageDesc* d : {&a.dest, &a.source}) {
            // 5 bytes a line instead of the padded 8. A sync need only hold the line; padding to 4
            // bytes is a habit of Describe, not a rule of the entry.
            d->sync = (kWidth + 7) / 8;
            d->data_size = d->sync * d->length;
        }
    });
    add("DetectColorMode", "colour or gray", kOk, [](Args& a) { a.colourMode.mode = kDetectColourGray; });
    add("DetectColorMode", "colour, gray or binary", kOk, [](Args& a) {
        a.colourMode.mode = kDetectColourGrayBinary;
        // Points into the same Args, which stays alive for the length of the call.
        a.colourMode.gray = &a.grayJudge;
    });

    // Each entry's own rules.
    add("BinalizeRectEx", "gray destination", kErrPixelFormat, [](Args& a) { a.dest = Describe(Px::Gray); });
    add("BinalizeRectEx", "colour source", kErrPixelFormat, [](Args& a) { a.source = Describe(Px::Colour); });
    add("BinalizeRectEx", "destination a line shorter", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Binary, kWidth, kLength - 1); });
    add("BinalizeRectEx", "mode 2", kErrParameter, [](Args& a) { a.binalize.mode = 2; });
    add("CreateBinalizeHandle", "mode -1", kErrParameter, [](Args& a) { a.binalize.mode = -1; });
    add("ReleaseBinalizeHandle", "mode 9", kErrParameter, [](Args& a) { a.binalize.mode = 9; });
    add("GammaFuncEx", "no first table", kErrNullArgument, [](Args& a) { a.gamma.tables[0] = nullptr; });
    add("GammaFuncEx", "colour page without a third table (the first serves)", kOk,
        [](Args& a) { a.gamma.tables[2] = nullptr; });
    // The descriptor itself is sound, so this is kErrNotSupported and not kErrPixelFormat, which
    // is kept for images whose formats don't go together.
    add("GammaFuncEx", "1-bit page", kErrNotSupported, [](Args& a) { a.dest = a.source = Describe(Px::Binary); });
    add("GammaFuncEx", "gray destination of a colour source", kErrPixelFormat,
        [](Args& a) { a.dest = Describe(Px::Gray); });
    add("GammaFuncEx", "destination of another width", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Colour, kWidth + 1); });
    add("EdgeFuncEx", "level 0", kErrParameter, [](Args& a) { a.edge.level = 0; });
    add("EdgeFuncEx", "level 6", kErrParameter, [](Args& a) { a.edge.level = 6; });
    add("EdgeFuncEx", "colour level 0x206", kErrParameter, [](Args& a) { a.edge.level = kEdgeColourLevel + 6; });
    add("EdgeFuncStartEx", "destination of another width", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Gray, kWidth - 1); });
    // A sound call to this entry already fails with kErrParameter for want of a pass. Expecting
    // kErrPixelFormat here shows that the images are checked before the pass, and the two
    // EdgeFuncFinishEx rows below do the same.
    add("EdgeFuncContEx", "1-bit band", kErrPixelFormat, [](Args& a) { a.dest = a.source = Describe(Px::Binary); });
    add("EdgeFuncFinishEx", "last band of another width", kErrGeometry,
        [](Args& a) { a.source = Describe(Px::Gray, kWidth - 1); });
    add("EdgeFuncFinishEx", "last band in colour", kErrPixelFormat, [](Args& a) { a.source = Describe(Px::Colour); });
    add("CreateEdgeFuncHandle", "level 0", kErrParameter, [](Args& a) { a.edge.level = 0; });
    // This entry answers kErrNotSupported when sound, yet must already compare the two images; the
    // ResolutionConvertV row asks the same of the formats.
    add("MaskFilterH", "destination a line shorter", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Gray, kWidth, kLength - 1); });
    add("ResolutionConvertV", "colour destination of a gray source", kErrPixelFormat,
        [](Args& a) { a.dest = Describe(Px::Colour); });
    add("ReduceMoire", "command 6", kErrParameter, [](Args& a) { a.moire.command = 6; });
    add("ReduceMoire", "command -1", kErrParameter, [](Args& a) { a.moire.command = -1; });
    // The descriptors stay sound in this row and the next, so the refusal has to come from the
    // record's own numbers.
    add("ReduceMoire", "set-up to width 0", kErrGeometry, [](Args& a) {
        a.moire.command = kMoireSetUp;
        a.moire.dest_width = 0;
    });
    add("ReduceMoire", "set-up from resolution 0", kErrGeometry, [](Args& a) {
        a.moire.command = kMoireSetUp;
        a.moire.source_yres = 0;
    });
    add("ReduceMoire", "first band without a source", kErrNullArgument, [](Args& a) {
        a.moire.command = kMoireFirstBand;
        a.nullSource = true;
    });
    add("ReduceMoire", "colour destination of a gray band", kErrPixelFormat,
        [](Args& a) { a.dest = Describe(Px::Colour); });
    add("ReduceMoire", "end of page into no destination", kErrNullArgument, [](Args& a) {
        a.moire.command = kMoireEndOfPage;
        a.nullDest = true;
    });
    // Both images become gray so that they agree with each other and the format itself is what is
    // refused.
    add("EraseBackPage", "gray page", kErrPixelFormat, [](Args& a) { a.dest = a.source = Describe(Px::Gray); });
    add("EraseBackPage", "level 7", kErrParameter, [](Args& a) { a.erase.level = 7; });
    add("EraseBackPage", "level -1", kErrParameter, [](Args& a) { a.erase.level = -1; });
    add("BrightnessToSlicelevel", "level 0", kErrParameter, [](Args& a) { a.level = 0; });
    add("BrightnessToSlicelevel", "level 256", kErrParameter, [](Args& a) { a.level = 256; });
    add("DetectWidth", "slice 256", kErrParameter, [](Args& a) { a.width.slice = 256; });
    add("DetectWidth", "slice -1", kErrParameter, [](Args& a) { a.width.slice = -1; });
    add("DetectSlantAndSizeEx", "mode 3", kErrParameter, [](Args& a) { a.lamp.mode = 3; });
    // The back image hangs on the record, out of reach of the generic rows, so its null, size and
    // pixel faults are written out here.
    add("DetectSlantAndSizeEx", "no back image", kErrNullArgument, [](Args& a) { a.lamp.back = nullptr; });
    add("DetectSlantAndSizeEx", "back image of size 51", kErrRecordSize, [](Args& a) { a.back.size = 51; });
    add("DetectSlantAndSizeEx", "back image without pixels", kErrNullArgument, [](Args& a) { a.back.data = nullptr; });
    add("DetectSlantAndSizeEx", "back width not the back image's", kErrParameter,
        [](Args& a) { a.lamp.back_width += 1; });
    add("DetectSlantAndSizeEx", "back resolution not the back image's", kErrParameter,
        [](Args& a) { a.lamp.back_xres = 150; });
    add("DetectSlantAndSizeEx", "1-bit page", kErrPixelFormat, [](Args& a) { a.dest = Describe(Px::Binary); });
    // The entry follows two links, from record to extension and from extension to its data. These
    // four rows break each link once by a null pointer and once by a wrong size.
    add("RotateImage", "no extension", kErrNullArgument, [](Args& a) { a.rotate.extension = nullptr; });
    add("RotateImage", "extension of size 0", kErrRecordSize, [](Args& a) { a.extension.size = 0; });
    add("RotateImage", "extension without its data", kErrNullArgument, [](Args& a) { a.extension.data = nullptr; });
    add("RotateImage", "extension data of size 25", kErrRecordSize, [](Args& a) { a.extensionData.size = 25; });
    add("RotateImage", "destination width not the destination's", kErrGeometry,
        [](Args& a) { a.rotate.dest_width = kWidth + 1; });
    add("RotateImage", "destination length not the destination's", kErrGeometry,
        [](Args& a) { a.rotate.dest_length = kLength - 1; });
    add("RotateImage", "source width not the source's", kErrGeometry, [](Args& a) { a.rotate.source_width = 1; });
    add("RotateImage", "8 bits per pixel for a colour destination", kErrPixelFormat,
        [](Args& a) { a.rotate.dest_bpp = 8; });
    // The bits per pixel are changed to 8 as well, so that record and destination agree and only
    // the pairing with the colour source is wrong.
    add("RotateImage", "gray destination of a colour source", kErrPixelFormat, [](Args& a) {
        a.dest = Describe(Px::Gray);
        a.rotate.dest_bpp = 8;
    });
    add("ColorSaturation", "1-bit page", kErrPixelFormat, [](Args& a) { a.dest = Describe(Px::Binary); });
    add("ColorSaturation", "gray page", kOk, [](Args& a) { a.dest = Describe(Px::Gray); });
    // Points at -5, 45 and 60 on a page of 40 by 30 are no error, so the entry has to keep its own
    // access within the page.
    add("ColorSaturation", "points outside the page", kOk, [](Args& a) {
        a.smoothing.left_x = -5;
        a.smoothing.right_x = kWidth + 5;
        a.smoothing.bottom_y = kLength * 2;
    });
    add("ColorSaturation", "tolerance 256", kErrParameter, [](Args& a) { a.smoothing.value16 = 256; });
    add("ColorSaturation", "tolerance -1", kErrParameter, [](Args& a) { a.smoothing.value16 = -1; });
    add("DetectOutline", "1-bit page", kOk, [](Args& a) { a.dest = Describe(Px::Binary); });
    add("DetectOutline", "colour page", kOk, [](Args& a) { a.dest = Describe(Px::Colour); });
    add("DetectOutline", "slice 256", kErrParameter, [](Args& a) { a.outline.black_slice = 256; });
    add("DetectOutline", "slice -1", kErrParameter, [](Args& a) { a.outline.black_slice = -1; });
    add("DetectOutline", "dark share 0", kErrParameter, [](Args& a) { a.outline.value36 = 0; });
    add("DetectOutline", "dark share -1001", kErrParameter, [](Args& a) { a.outline.value36 = -1001; });
    add("DetectOutline", "searched width 0", kErrParameter, [](Args& a) { a.outline.value4 = 0; });
    add("DetectOutline", "searched length 1001", kErrParameter, [](Args& a) { a.outline.value8 = 1001; });
    // Despite its name, reserved12 is where a held outline lives: setting element 4 turns the
    // kErrParameter of the sound call into kOk. Elements 2 and 3 take the page's width and length
    // here, with elements 0 and 1 left at 0.
    add("ImageMask", "an outline held", kOk, [](Args& a) {
        a.outline.reserved12[2] = kWidth;
        a.outline.reserved12[3] = kLength;
        a.outline.reserved12[4] = 1;
    });
    // From -3 to 80 across and down to 39 on a page of 40 by 30. The call must succeed, so masking
    // has to be confined to the page whatever the outline says.
    add("ImageMask", "an outline held beyond the page", kOk, [](Args& a) {
        a.outline.reserved12[0] = -3;
        a.outline.reserved12[2] = kWidth * 2;
        a.outline.reserved12[3] = kLength + 9;
        a.outline.reserved12[4] = 1;
    });
    // Page and back image needn't share a format. The new back keeps its 12 by 10 size and
    // resolution, so the copies in the lamp record still hold, and lamp.back still points to it.
    add("DetectSlantAndSizeEx", "gray page, colour back image", kOk, [](Args& a) {
        a.dest = Describe(Px::Gray);
        a.back = Describe(Px::Colour, 12, 10);
    });
    add("BinFilter", "mode 0", kErrParameter, [](Args& a) { a.filter.mode = 0; });
    // The offset alone is level 0. Together with the rows for 6 and 7 this sets the accepted
    // levels at 1 to 6.
    add("BinFilter", "kindle level 0", kErrParameter, [](Args& a) { a.filter.mode = kBinFilterKindle; });
    add("BinFilter", "kindle level 7", kErrParameter, [](Args& a) { a.filter.mode = kBinFilterKindle + 7; });
    add("BinFilter", "gray page", kErrPixelFormat, [](Args& a) { a.dest = a.source = Describe(Px::Gray); });
    // 49 pixels pad to 8 bytes, the same as 40: (49 + 31) / 32 * 4 = 8. Sync and data size are
    // then equal in both images, and only a comparison of the widths finds the difference.
    add("BinFilter", "destination of another width", kErrGeometry,
        [](Args& a) { a.dest = Describe(Px::Binary, kWidth + 9); });
    add("DetectColorMode", "mode 0", kErrParameter, [](Args& a) { a.colourMode.mode = 0; });
    add("DetectColorMode", "gray page", kErrPixelFormat, [](Args& a) { a.dest = Describe(Px::Gray); });
    add("DetectColorMode", "no colour judgement", kErrNullArgument, [](Args& a) { a.colourMode.colour = nullptr; });
    add("DetectColorMode", "colour judgement of size 355", kErrRecordSize, [](Args& a) { a.colourJudge.size = 355; });
    // Relies on colourMode.gray being null in fresh arguments; the plain colour mode does without
    // it.
    add("DetectColorMode", "gray judgement missing", kErrNullArgument, [](Args& a) {
        a.colourMode.mode = kDetectColourGrayBinary;
    });
    add("DetectColorMode", "gray judgement of size 65", kErrRecordSize, [](Args& a) {
        a.colourMode.mode = kDetectColourGrayBinary;
        a.colourMode.gray = &a.grayJudge;
        a.grayJudge.size = 65;
    });
    add("EraseDot", "gray destination", kErrPixelFormat, [](Args& a) { a.dest = Describe(Px::Gray); });
    // 31 lines against 30. As a fault of EraseDot it is compared with 0, not with the code given
    // here.
    add("EraseDot", "source a line longer", kErrGeometry,
        [](Args& a) { a.source = Describe(Px::Binary, kWidth, kLength + 1); });
    return rows;
}

// The generic rows: each entry's sound call, each descriptor fault on each
// descriptor, and a missing or mis-sized record, for every entry that takes them.
inline std::vector<Row> GenericRows(const std::vector<EntryShape>& shapes) {
    std::vector<Row> rows;
    for (const EntryShape& shape : shapes) {
        // Changes nothing: it checks that the starting point itself is sound. If this row fails,
        // the entry's fault rows prove little.
        rows.push_back({shape.name, "sound arguments", SoundAnswer(shape.name), [](Args&) {}});
        // Adds twelve rows for one descriptor: the null pointer and the eleven faults. It captures
        // by reference, which is fine because it is called only within this pass of the loop; the
        // functions it stores capture by value, since they run much later.
        auto faultDescriptor = [&](bool dest) {
            const std::string which = dest ? "destination " : "source ";
            rows.push_back({shape.name, which + "null", ip::kErrNullArgument,
                            [dest](Args& a) { (dest ? a.nullDest : a.nullSource) = true; }});
            for (const DescriptorFault& f : DescriptorFaults()) {
                // Copied out because f belongs to a temporary vector that is gone when the loop
                // ends, while the row keeps its function until the test runs.
                auto apply = f.apply;
                rows.push_back({shape.name, which + f.change, f.expected,
                                [dest, apply](Args& a) { apply(dest ? a.dest : a.source); }});
            }
        };
        if (shape.dest != Px::None) faultDescriptor(true);
        if (shape.source != Px::None) faultDescriptor(false);
        if (shape.record) {
            rows.push_back({shape.name, "null record", ip::kErrNullArgument, [](Args& a) { a.nullRecord = true; }});
            auto sizeOf = shape.recordSize;
            // One byte too many is refused as well, so the size must match exactly and not merely
            // be large enough.
            rows.push_back({shape.name, "record size one more", ip::kErrRecordSize,
                            [sizeOf](Args& a) { sizeOf(a) += 1; }});
        }
    }
    return rows;
}

// The answer an entry gives for a row: entries whose success is non-zero
// answer 0 for every fault.
inline int32_t Answer(const std::string& entry, int32_t expected) {
    // Takes a negative number for a fault. DetectWidth's sound answer 1 passes unchanged, its
    // kErrParameter becomes 0, and the other entries keep their code as it is.
    return FailsWithZero(entry) && expected < 0 ? 0 : expected;
}

// Puts the generic rows first and then the entries' own, so the sound calls and common faults of
// an entry are reported before its special rules.
inline std::vector<Row> AllRows(const std::vector<EntryShape>& shapes) {
    std::vector<Row> rows = GenericRows(shapes);
    for (Row& row : Rows()) rows.push_back(std::move(row));
    return rows;
}

// The pointer leads into the given vector, so it holds only while that vector lives unchanged. An
// unknown name gives null, which the caller must check.
inline const EntryShape* FindShape(const std::vector<EntryShape>& shapes, const std::string& name) {
    for (const EntryShape& shape : shapes) {
        if (shape.name == name) return &shape;
    }
    return nullptr;
}

// Runs every row against one set of entries.
template <class Entries>
void ExpectTable(const Entries& entries) {
    const std::vector<EntryShape> shapes = EntryShapes(entries);
    // Catches an entry that has no shape, or one listed twice, before any row runs. ASSERT leaves
    // the function at once, which is why this function returns void.
    ASSERT_EQ(static_cast<size_t>(ip::kEntryCount), shapes.size());
    const std::vector<Row> rows = AllRows(shapes);
    // The generic part alone gives 534 rows: 30 sound calls, 12 for each of 38 descriptors and 2
    // for each of 24 records. Falling to 400 would mean that a whole group had dropped out.
    EXPECT_GT(rows.size(), 400u);  // every entry's faults, not a few
    for (const Row& row : rows) {
        const EntryShape* shape = FindShape(shapes, row.entry);
        // A misspelt entry name in Rows ends up here; going on would call through a null shape.
        ASSERT_NE(nullptr, shape) << row.entry;
        // Made anew for each row, so no change carries over to the next. The pixels are the
        // exception: they stay in the shared buffer.
        Args args(shape->dest, shape->source);
        row.apply(args);
        EXPECT_EQ(Answer(row.entry, row.expected), shape->call(args)) << row.entry << ": " << row.change;
    }
}

}  // namespace iptest
