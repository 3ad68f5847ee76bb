// The deskew and auto-size steps with the recording doubles: which library a
// value 10 reaches, the slices and records passed, what becomes of the
// detected area, the fallback through the scripted pipit.exe, and the two
// faults mended here (an area past the image, a short result file).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeskewSteps.h"
#include "DeskewStrategies.h"
#include "ImageFactory.h"
#include "PfsConfig.h"
#include "RetouchDoubles.h"
#include "SlantTool.h"
#include "StepDoubles.h"
#include "ToolAway.h"
#include "ToolFiles.h"

using namespace orv;
using namespace retouchtest;

namespace {

// A page whose byte i of line y is y * 16 + i (8 bits) or a pattern (1 bit).
CImg* Page(int32_t bpp, int32_t width, int32_t length, int32_t xres = 300, int32_t yres = 300) {
    // The line length is not set here, so the tests ask the image for get_sync() instead of
    // working it out from the width.
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.xres = xres;
    info.yres = yres;
    info.bpp = bpp;
    CImg* image = create_image(info);
    for (int32_t y = 0; y < length; ++y)
        for (int32_t i = 0; i < image->get_sync(); ++i)
            image->get_data()[y * image->get_sync() + i] = static_cast<uint8_t>(y * 16 + i + (bpp == 1 ? 0x35 : 0));
    return image;
}

std::vector<uint8_t> Line(IOrvImage* image, int32_t y, int32_t bytes) {
    const uint8_t* line = image->get_data() + y * image->get_sync();
    return {line, line + bytes};
}

// The page's lines in reverse order: what the recording rm_slant makes.
std::vector<uint8_t> Reversed(IOrvImage* image) {
    // Only the order of the lines changes; the bytes within a line keep theirs. Padding is copied
    // too, so the result compares directly with Bytes() of an image with the same sync.
    std::vector<uint8_t> bytes;
    for (int32_t y = image->get_length() - 1; y >= 0; --y) {
        const std::vector<uint8_t> line = Line(image, y, image->get_sync());
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    return bytes;
}

// Makes a copy, so a snapshot taken before a step still holds the old bytes if the step writes
// into the page's own buffer.
std::vector<uint8_t> Bytes(IOrvImage* image) {
    return {image->get_data(), image->get_data() + image->get_sync() * image->get_length()};
}

// Sets both entries together, so neither the mode nor the exit code of an earlier call carries
// over to the next run of the tool.
void Script(const char* mode, const char* exitCode) {
    const std::string script = Beside("pipit_script.ini");
    WritePrivateProfileStringA("pipit", "mode", mode, script.c_str());
    WritePrivateProfileStringA("pipit", "exit", exitCode, script.c_str());
}

// Puts a little-endian 32-bit value together byte by byte, so the offset needs no alignment: 0x2C
// 0x01 0x00 0x00 gives 300.
int32_t Field(const uint8_t* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24; }

using StepFactory = std::function<COrvIPModule*()>;

class DeskewSteps : public StepTest {
protected:
    void SetUp() override {
        ip = UseRecordingIp();
        quillet = UseQuillet("quillet_recording.dll");
    }
    // Init with value 10 (and the step), execute on the page; the result.
    IOrvImage* Run(COrvIPModule& step, int32_t deskew, IOrvImage* page, int* code = nullptr) {
        ScriptedAlmanac info;
        info.value(AV_DESKEW, deskew);
        EXPECT_EQ(0, step.Init(&info));
        IOrvImage* out = nullptr;
        // The extra reference makes ownership the same on both paths. If the step answers with the
        // page itself, out carries this reference; otherwise it is given back below. Either way
        // the caller releases out once and page once.
        page->AddRef();
        IOrvImage* in = page;
        const int result = step.execute(in, &out, nullptr);
        // A caller that passes code gets the result to judge for itself; without it, anything but
        // 0 fails the test.
        if (code) *code = result;
        else EXPECT_EQ(0, result);
        if (out != page) page->Release();
        return out;
    }
    IpRecording* ip = nullptr;
    QuilletRecording* quillet = nullptr;
};

TEST_F(DeskewSteps, ValueTenChoosesTheLibrary) {
    // 1, 0 and -3 must all reach quillet.dll, and 2 and 7 RotateImage, so the border lies between
    // 1 and 2 and negative values count as the normal deskew.
    for (int32_t value : {1, 0, -3, 2, 7}) {
        for (bool autoSize : {false, true}) {
            SCOPED_TRACE(std::to_string(value) + (autoSize ? " auto size" : " deskew"));
            *ip = IpRecording{};
            *quillet = QuilletRecording{};
            // The cast gives both branches of the conditional a common type; two unrelated pointer
            // types would not compile.
            std::unique_ptr<COrvIPModule> step(autoSize ? static_cast<COrvIPModule*>(new CAutoSizeAndDeskew)
                                                        : new COrvDeskew);
            EXPECT_EQ(0, step->get_kind());
            CImg* page = Page(8, 6, 4);
            IOrvImage* out = Run(*step, value, page);
            const bool contents = value >= 2;
            EXPECT_EQ(contents ? 0 : 1, quillet->slantCalls);
            EXPECT_EQ(contents ? 0 : 1, quillet->modeCalls);
            EXPECT_EQ(contents ? 1 : 0, ip->rotateCalls);
            if (!contents) {
                EXPECT_EQ(5, quillet->modes[0]) << "mode 5 before an 8-bit page";
                EXPECT_EQ(page->get_sync(), quillet->sync);
                EXPECT_EQ(6, quillet->width);
                EXPECT_EQ(4, quillet->length);
                EXPECT_EQ(8, quillet->bpp);
            }
            // Of the four pairings only the plain deskew with a value of 2 or more skips the
            // search for the area.
            EXPECT_EQ(contents && !autoSize ? 0 : 1, ip->detectWidthCalls)
                << "the area is looked for after slant removal and for auto size";
            out->Release();
            page->Release();
        }
    }
}

TEST_F(DeskewSteps, SlicesAreClampedInEveryReader) {
    struct Case {
        const char* key;
        const char* value;
        int32_t slice;
    };
    // Values are held to 0..255, so 300 becomes 255 and -5 becomes 0. With no value the defaults
    // apply, and they differ: 128 for DeskewSlice and 50 for AutoSizeSlice.
    const Case cases[] = {{"DeskewSlice", "300", 255}, {"DeskewSlice", "-5", 0}, {"DeskewSlice", nullptr, 128},
                          {"AutoSizeSlice", "300", 255}, {"AutoSizeSlice", "-5", 0}, {"AutoSizeSlice", nullptr, 50},
                          {"AutoSizeSlice", "77", 77}};
    // The second and fourth readers make the same class. The name of the fourth is what selects
    // deskew value 2 in the loop below, so renaming it changes what is tested.
    const std::pair<const char*, StepFactory> readers[] = {
        {"deskew", [] { return new COrvDeskew; }},
        {"auto size and deskew", [] { return new CAutoSizeAndDeskew; }},
        {"auto size", [] { return new CAutoSize; }},
        {"auto size and contents deskew", [] { return new CAutoSizeAndDeskew; }},
    };
    for (const Case& c : cases) {
        for (const auto& [name, make] : readers) {
            const bool contents = std::string(name) == "auto size and contents deskew";
            const bool slant = std::string(c.key) == "DeskewSlice";
            // DeskewSlice is checked in the call to quillet.dll, which these two readers don't
            // make. That leaves 3 x 2 runs for DeskewSlice and 4 x 4 for AutoSizeSlice, 22 in all.
            if (slant && (contents || std::string(name) == "auto size")) continue;
            SCOPED_TRACE(std::string(name) + " " + c.key + " " + (c.value ? c.value : "(none)"));
            Pfs("PFS", c.key, c.value);
            *ip = IpRecording{};
            *quillet = QuilletRecording{};
            std::unique_ptr<COrvIPModule> step(make());
            CImg* page = Page(8, 6, 4);
            IOrvImage* out = Run(*step, contents ? 2 : 1, page);
            if (slant) {
                EXPECT_EQ(c.slice, quillet->slice);
            } else {
                EXPECT_EQ(1, ip->detectWidthCalls);
                EXPECT_EQ(c.slice, ip->detectWidthParams.slice);
                EXPECT_EQ(48u, ip->detectWidthParams.size);
            }
            out->Release();
            page->Release();
        }
    }
}

TEST_F(DeskewSteps, WhatBecomesOfTheDetectedArea) {
    struct Case {
        const char* name;
        StepFactory make;
        int32_t deskew;
        // Left, top, width and length, as the recording library will report them.
        int32_t area[4];
        int32_t width, length;  // of the result
        int32_t x, y;           // of the area's first pixel in the straightened page
    };
    // The plain deskew moves the area to the top left corner but keeps the 6 x 4 frame, while the
    // auto-size steps also take the area's size. For {2, 1, 100, 100} the cut leaves 6 - 2 = 4
    // columns and 4 - 1 = 3 lines; for {-2, 0, 4, 4} the two columns left of the page fall away
    // and 2 remain.
    const Case cases[] = {
        {"deskew keeps the frame", [] { return new COrvDeskew; }, 1, {1, 1, 3, 2}, 6, 4, 1, 1},
        {"auto size and deskew cuts", [] { return new CAutoSizeAndDeskew; }, 1, {1, 1, 3, 2}, 3, 2, 1, 1},
        {"contents: auto size cuts", [] { return new CAutoSizeAndDeskew; }, 2, {2, 1, 4, 3}, 4, 3, 2, 1},
        {"auto size alone", [] { return new CAutoSize; }, 0, {2, 0, 2, 4}, 2, 4, 2, 0},
        {"all zero: full frame", [] { return new CAutoSizeAndDeskew; }, 1, {0, 0, 0, 0}, 6, 4, 0, 0},
        // An area reaching past the image is cut to it (it went unchecked to
        // trim); one with nothing inside counts as the all-zero area.
        {"past the right and bottom", [] { return new CAutoSizeAndDeskew; }, 1, {2, 1, 100, 100}, 4, 3, 2, 1},
        {"before the left", [] { return new CAutoSize; }, 0, {-2, 0, 4, 4}, 2, 4, 0, 0},
        {"outside", [] { return new CAutoSizeAndDeskew; }, 1, {10, 10, 5, 5}, 6, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is dropped on purpose: reading it here keeps messages of earlier cases out of
        // the search at the end of the loop.
        NewLogText();
        *ip = IpRecording{};
        for (int i = 0; i < 4; ++i) ip->area[i] = c.area[i];
        std::unique_ptr<COrvIPModule> step(c.make());
        CImg* page = Page(8, 6, 4);
        // What the libraries make of the page: lines reversed (quillet), bytes
        // raised by one (RotateImage), or the page itself (auto size alone).
        std::vector<uint8_t> straight = Bytes(page);
        if (c.deskew == 1) straight = Reversed(page);
        if (c.deskew == 2)
            for (uint8_t& b : straight) ++b;
        IOrvImage* out = Run(*step, c.deskew, page);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.width, out->get_width());
        EXPECT_EQ(c.length, out->get_length());
        EXPECT_EQ(straight[c.y * page->get_sync() + c.x], out->get_data()[0]) << "the area's first pixel comes first";
        const bool noArea = c.area[2] == 0 || c.area[0] >= 6;  // all zero, or nothing inside
        // The message must appear exactly when no usable area is left. The page still succeeds, as
        // Run() expects a result of 0.
        EXPECT_EQ(noArea, NewLogText().find("m_ip->DetectWidth error(2)") != std::string::npos);
        out->Release();
        page->Release();
    }
}

TEST_F(DeskewSteps, WithoutUsableLibraries) {
    // quillet.dll without rm_slant: the page passes unchanged, Init succeeds.
    UseQuillet("quillet_no_rm_slant.dll");
    {
        COrvDeskew deskew;
        CImg* page = Page(8, 6, 4);
        const std::vector<uint8_t> before = Bytes(page);
        IOrvImage* out = Run(deskew, 1, page);
        EXPECT_EQ(static_cast<IOrvImage*>(page), out);
        EXPECT_EQ(before, Bytes(page));
        // Where no slant was removed, the step doesn't look for an area either.
        EXPECT_EQ(0, ip->detectWidthCalls);
        out->Release();
        page->Release();
    }

    // No orvip.dll: -4514 from every step that loads it.
    TearDown();
    // The recording libraries are gone from here on, so the ip and quillet pointers must not be
    // used any more.
    ScriptedAlmanac normal, contents;
    contents.value(AV_DESKEW, 2);
    // The normal deskew fails too, although quillet.dll does its straightening, because it needs
    // orvip.dll to find the area afterwards.
    EXPECT_EQ(-4514, COrvDeskew().Init(&normal));
    EXPECT_EQ(-4514, COrvDeskew().Init(&contents));
    EXPECT_EQ(-4514, CAutoSizeAndDeskew().Init(&normal));
    EXPECT_EQ(-4514, CAutoSizeAndDeskew().Init(&contents));
    EXPECT_EQ(-4514, CAutoSize().Init(&normal));
}

TEST_F(DeskewSteps, RotateImageRecordAndFailure) {
    COrvDeskew deskew;
    CImg* page = Page(24, 5, 3);
    // 5 x 3 pixels of 3 bytes make 45. With the source all 0xFF, a destination that was copied
    // from the page instead of cleared would show up as non-zero bytes.
    for (uint32_t i = 0; i < 45; ++i) page->get_data()[i] = 0xFF;  // the destination must come zeroed
    IOrvImage* out = Run(deskew, 2, page);
    ASSERT_EQ(1, ip->rotateCalls);
    EXPECT_EQ(0u, ip->rotateDestNonZero);
    const uint8_t* r = ip->rotateParams;
    // Pairs of byte offset and expected 32-bit value; the first field holds the size of the record
    // itself, 156. Offsets 61 and 80 are checked separately below as single bytes.
    const std::pair<int, int32_t> fields[] = {{0, 156}, {16, 3}, {20, 5}, {28, 5}, {32, 3}, {44, 24}, {48, 5},
                                              {52, 5},  {56, 3}, {92, 7}, {140, 1000}, {144, 1000}, {148, 1000},
                                              {152, 1000}};
    for (auto [offset, value] : fields) EXPECT_EQ(value, Field(r + offset)) << "offset " << offset;
    EXPECT_EQ(1, r[61]);
    EXPECT_EQ(1, r[80]);
    int nonZero = 0;
    for (int i = 0; i < 156; ++i) {
        // These ranges follow the offsets above, four bytes to a field: 16 to 23 cover the fields
        // at 16 and 20. A field added to the table needs its range here as well.
        const bool listed = i < 4 || (i >= 16 && i < 24) || (i >= 28 && i < 36) || (i >= 44 && i < 60) || i == 61 ||
                            i == 80 || (i >= 92 && i < 96) || i >= 136;
        if (!listed) nonZero += r[i] != 0;
    }
    EXPECT_EQ(0, nonZero) << "every byte not listed is 0";
    EXPECT_EQ(24u, ip->rotateExtension.size);
    // Six 32-bit values make the 24 bytes that the first of them states.
    const uint32_t second[6] = {24, 0, 128, 128, 0, 0};
    EXPECT_EQ(0, memcmp(second, &ip->rotateExtensionData, sizeof(second)));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0u, ip->rotateExtension.reserved8[i]);
    EXPECT_NE(static_cast<IOrvImage*>(page), out);
    out->Release();

    ip->rotateAnswer = 1;  // nothing to measure: the caller keeps its page
    // The same step object is initialised a second time here. An answer of 1 is not an error:
    // execute still returns 0 and hands back the page it was given.
    IOrvImage* kept = Run(deskew, 2, page);
    EXPECT_EQ(static_cast<IOrvImage*>(page), kept);
    kept->Release();
    page->Release();
}

TEST_F(DeskewSteps, OneBitPolarityInProcessAndThroughPipit) {
    // In process: rm_slant sees 1 = white, the result comes back 1 = black.
    COrvDeskew deskew;
    CImg* page = Page(1, 20, 5);
    // The inversions before and after rm_slant cancel out, so the expected bytes are simply the
    // page's own lines reversed.
    const std::vector<uint8_t> expected = Reversed(page);
    const uint8_t first = page->get_data()[0];
    IOrvImage* out = Run(deskew, 1, page);
    EXPECT_EQ(4, quillet->modes[0]) << "mode 4 before a 1-bit page";
    // The ~ operator works on int, so ~0x35 is -54; the cast brings it back to the byte 0xCA.
    EXPECT_EQ(static_cast<uint8_t>(~first), quillet->firstSourceByte);
    EXPECT_EQ(expected, Bytes(out));
    out->Release();
    page->Release();

    // Through the tool: the same pixels once the step has inverted its result.
    Script("quillet", "0");
    // Needs a fresh page, because the tool's result is written into the page's own buffer.
    CImg* again = Page(1, 20, 5);
    IOrvImage* viaTool = nullptr;
    ASSERT_EQ(0, rm_slant_outprocess(again, &viaTool));
    // rm_slant_outprocess leaves a 1-bit result with 1 = white, and turning it back is the
    // caller's part.
    invert_image_data(viaTool);
    EXPECT_EQ(expected, Bytes(viaTool));
    EXPECT_EQ(again->get_data(), viaTool->get_data()) << "a view of the page";
    viaTool->Release();
    again->Release();
    EXPECT_EQ(0, TempFilesOf("rm"));
}

TEST_F(DeskewSteps, ToolFileAndFailures) {
    // The temporary file: 28 header bytes (xres twice), then the lines as stored.
    Script("keep", "0");
    CImg* page = Page(8, 6, 4, 300, 200);
    // Copied before the call, since the result replaces the page's lines in place.
    const std::vector<uint8_t> lines = Bytes(page);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, rm_slant_outprocess(page, &out));
    out->Release();
    const std::vector<uint8_t> file = ReadFileBytes(Beside("pipit_input.bin"));
    const int32_t sync = page->get_sync();
    // Seven header fields of 4 bytes make 28; the four lines follow at their full sync, padding
    // included.
    ASSERT_EQ(28u + sync * 4, file.size());
    const int32_t header[7] = {6, 4, sync, 300, 300, 8, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(header[i], Field(file.data() + 4 * i)) << "field " << i;
    EXPECT_EQ(lines, std::vector<uint8_t>(file.begin() + 28, file.end()));

    struct Case {
        const char* mode;
        const char* exit;
    };
    // Exit 5 fails the page ("pipit error 0x5"); a result one byte short was
    // taken as a whole page, half old: now -4500. Either way the file, which
    // holds the page's pixels, is removed (it once stayed after a short read).
    for (const Case& c : {Case{"keep", "5"}, Case{"short", "0"}}) {
        SCOPED_TRACE(c.mode);
        Script(c.mode, c.exit);
        NewLogText();
        // Compared with a count taken beforehand rather than with 0, so files that were already
        // there don't matter.
        const int before = TempFilesOf("rm");
        IOrvImage* none = nullptr;
        EXPECT_EQ(-4500, rm_slant_outprocess(page, &none));
        EXPECT_EQ(nullptr, none);
        EXPECT_EQ(before, TempFilesOf("rm")) << "no rm file left";
        // Only the exit code leads to this message; the short result comes with exit code 0.
        if (std::string(c.exit) == "5") {
            EXPECT_NE(std::string::npos, NewLogText().find("pipit error 0x5"));
        }
    }
    page->Release();
}

TEST_F(DeskewSteps, WithoutTheToolThePageFails) {
    ToolAway away("pipit.exe");
    // If the tool could not be moved away, the call below would start it and the test would prove
    // nothing, so it stops here.
    ASSERT_TRUE(away.moved);
    CImg* page = Page(8, 6, 4);
    const int before = TempFilesOf("rm");
    IOrvImage* out = nullptr;
    // A tool that can't be started gives the same -4500 as one that fails, so the code alone
    // doesn't tell a caller which it was.
    EXPECT_EQ(-4500, rm_slant_outprocess(page, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(before, TempFilesOf("rm")) << "no rm file left";
    page->Release();
}

}  // namespace
