// The orientation, rotation, band rotation and up-down steps: the direction
// from a recording morrel20.dll, the turn chosen from it or the setting, the
// pixels of each turn, tumbler.exe standing in for a turn that cannot get
// memory, and band pages built and clipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ImageFactory.h"
#include "ModuleFolder.h"
#include "InfoLog.h"
#include "OrvAutoOrientation.h"
#include "OrvRotate.h"
#include "OrvRotateBlock.h"
#include "RecordingDoubles.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "RetouchDoubles.h"
#include "StepMakers.h"
#include "ToolAway.h"
#include "UpDown.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::FileText;
using retouchtest::LineWith;
using retouchtest::LogFilePath;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;
using retouchtest::TempFilesOf;
using retouchtest::ToolAway;

namespace {

// A gray or colour image with its own buffer, lines `sync` bytes apart
// (0: packed), each byte its index within the image's pixels plus one.
CImg* Numbered(int32_t bpp, int32_t width, int32_t length, int32_t sync = 0) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.sync = sync;
    // The two resolutions differ, so a turn that swapped them would be noticed.
    info.xres = 300;
    info.yres = 200;
    info.bpp = bpp;
    CImg* image = create_image(info);
    const int32_t bytes = bpp / 8;
    // The values run on from line to line without counting the padding. A gray 3 x 2 image holds 1
    // 2 3 and 4 5 6, and the second line of a colour image 2 pixels wide starts with 7. Past 255
    // the values wrap.
    for (int32_t y = 0; y < length; ++y) {
        uint8_t* line = image->get_data() + y * image->get_sync();
        std::memset(line, 0xEE, image->get_sync());  // padding stays 0xEE
        for (int32_t i = 0; i < width * bytes; ++i) line[i] = static_cast<uint8_t>(y * width * bytes + i + 1);
    }
    return image;
}

// The pixel bytes of an image, line after line, padding left out.
std::vector<uint8_t> Pixels(IOrvImage* image) {
    // Works for 8 and 24 bits only: for a 1-bit image bpp / 8 is 0 and the result would be empty.
    // Leaving the padding out lets images with different line lengths in memory be compared.
    std::vector<uint8_t> pixels;
    const int32_t used = image->get_width() * (image->get_bpp() / 8);
    for (int32_t y = 0; y < image->get_length(); ++y) {
        const uint8_t* line = image->get_data() + y * image->get_sync();
        pixels.insert(pixels.end(), line, line + used);
    }
    return pixels;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    // Binary mode keeps the bytes as they are, without line end conversion. A file that cannot be
    // opened gives an empty vector, so callers check the size before they compare.
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Nothing is put between the two parts, so the folder has to end with its own backslash.
std::string TestFile(const char* name) { return orvtest::ProgramFolder() + name; }

// A null image is what a turn sees when memory runs out, so this maker sends the step down the
// path through tumbler.exe.
CImg* FailingMaker(const ImageInfo&) { return nullptr; }

// While alive, the quarter turns cannot get a new image.
struct NoTurnMemory {
    // The maker is set for the whole program and not for one step. Objects of this type must not
    // be nested, as the end of the inner one would bring the normal maker back too early.
    NoTurnMemory() { SetTurnImageMaker(FailingMaker); }
    ~NoTurnMemory() { SetTurnImageMaker(nullptr); }
};

// Runs one step on the image as a pipeline does: the input is released when
// the step hands out something else.
int RunStep(COrvIPModule& step, IOrvImage* in, IOrvImage** out, IOrvInformationStore* store) {
    // The step receives cur by reference and may clear it when it takes the image over, in which
    // case nothing is released here. The caller has to set *out beforehand, because it is compared
    // even if the step fails without writing it.
    IOrvImage* cur = in;
    const int result = step.execute(cur, out, store);
    if (cur && *out != cur) cur->Release();
    return result;
}

// ---- orientation ----

class OrientationStep : public ::testing::Test {
protected:
    // The registry has to name the recording library before a step's Init looks for it. Loading
    // the same path here gives the same instance of the DLL that the step gets, so what script
    // sets is what the step is answered, and last reads the step's own query.
    void SetUp() override {
        guard = std::make_unique<orvtest::RegistryKeyGuard>(kSharedFilesKey);
        orvtest::SetHklmString(kSharedFilesKey, "morrel20.dll", TestFile("morrel20.dll"));
        HMODULE module = LoadLibraryA(TestFile("morrel20.dll").c_str());
        script = reinterpret_cast<recording::MorrelScriptFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "MorrelDoubleScript")));
        last = reinterpret_cast<recording::MorrelLastFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "MorrelDoubleLast")));
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // both functions without checking them.
        ASSERT_TRUE(script && last) << "the recording morrel20.dll beside the program";
        CountedImage::alive = 0;
    }
    void TearDown() override {
        // The store may still hold images, and as a member it outlives TearDown, so it is emptied
        // before the count.
        store.clear();
        EXPECT_EQ(0, CountedImage::alive);
    }

    std::unique_ptr<orvtest::RegistryKeyGuard> guard;
    recording::MorrelScriptFn script = nullptr;
    recording::MorrelLastFn last = nullptr;
    ScriptedAlmanac info;
    MemoryStore store;
};

// The step takes the detection image from the store, asks the library and puts the direction back
// into the store, while the page itself passes through unchanged. In the last case the library
// names 180 but answers -5, so its direction is ignored and 0 is stored.
TEST_F(OrientationStep, DirectionOfTheDetectionImageGoesToKey3) {
    struct Case {
        int32_t result, direction, stored;
    } cases[] = {
        {0, 270, 270},
        {0, 90, 90},
        {0, 0, 0},
        {-5, 180, 0},  // a refused query leaves the preset 0
    };
    COrvAutoOrientation step;
    EXPECT_EQ(kKindAutoOrientation, step.get_kind());
    ASSERT_EQ(0, step.Init(&info));
    for (const Case& c : cases) {
        script(c.result, c.direction);
        auto* detection = new CountedImage("detect", 1, 100, 40);
        store.set_information(INFO_ORIENTATION_IMAGE, detection);
        // The store keeps its own reference, so the test can give up its own at once.
        detection->Release();
        IOrvImage* in = new CountedImage("page", 24);
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, &store));
        EXPECT_EQ(in, out);
        in->Release();

        morrel::DirectionQuery query{};
        // Exactly one query since script was called. Setting a new script starts the count again,
        // which is why it is 1 in each round and 0 further down.
        ASSERT_EQ(1, last(&query));
        EXPECT_EQ(detection->get_data(), query.pixels) << "the detection image, still alive while asked";
        // 100 pixels of 1 bit need 12.5 bytes, rounded up to 13.
        EXPECT_EQ(13, query.sync);
        EXPECT_EQ(100, query.width);
        EXPECT_EQ(40, query.length);
        EXPECT_EQ(300, query.xres);
        EXPECT_EQ(nullptr, store.entries[INFO_ORIENTATION_IMAGE]) << "key 2 cleared";
        IUnknown* entry = store.entries[INFO_ORIENTATION];
        ASSERT_NE(nullptr, entry);
        IOrvLongData* value = nullptr;
        // QueryInterface adds a reference, which is given back after the value has been read.
        ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value)));
        EXPECT_EQ(c.stored, value->get_long()) << "answer " << c.result << ", direction " << c.direction;
        value->Release();
        // Without this the direction of one case would still be in the store in the next.
        store.clear();
    }

    // Without a detection image, or with something else there: no direction, no failure.
    script(0, 90);
    IOrvImage* in = new CountedImage("page", 24);
    IOrvImage* out = nullptr;
    EXPECT_EQ(0, step.execute(in, &out, &store));
    // A number is stored where an image is expected. The step has to notice the wrong type and go
    // on without a direction.
    store.set_long(INFO_ORIENTATION_IMAGE, 1);
    EXPECT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(nullptr, store.entries[INFO_ORIENTATION]);
    morrel::DirectionQuery query{};
    EXPECT_EQ(0, last(&query)) << "the library was not asked";
    // A missing store is an error, but the page is handed on all the same, so the caller still has
    // exactly one reference to release.
    EXPECT_EQ(-4433, step.execute(in, &out, nullptr));
    EXPECT_EQ(in, out);
    in->Release();
}

TEST_F(OrientationStep, MissingLibraryFailsInit) {
    orvtest::SetHklmString(kSharedFilesKey, "morrel20.dll", TestFile("orvbar.dll"));  // no such entry there
    COrvAutoOrientation step;
    // The file named is a library, but not one with the entry the step needs. The failure has to
    // appear in Init, before a page is on its way.
    EXPECT_NE(0, step.Init(&info));
}

// ---- rotation ----

TEST(RotateStep, TurnFromTheDirectionOrTheSetting) {
    // A 3 x 2 gray page: 1 2 3 / 4 5 6.
    const std::vector<uint8_t> none = {1, 2, 3, 4, 5, 6};
    // Clockwise, each new line is an old column read from the bottom up: column 0 gives 4 1,
    // column 1 gives 5 2 and column 2 gives 6 3. Counter-clockwise starts with the last column
    // read from the top down, 3 6.
    const std::vector<uint8_t> clockwise = {4, 1, 5, 2, 6, 3};         // 2 x 3
    const std::vector<uint8_t> half = {6, 5, 4, 3, 2, 1};              // 3 x 2
    const std::vector<uint8_t> counterClockwise = {3, 6, 2, 5, 1, 4};  // 2 x 3
    struct Case {
        const char* name;
        bool withStore;
        int32_t direction;  // -1: no entry at key 3
        int32_t setting;
        const std::vector<uint8_t>* expected;
        int32_t width;
    } cases[] = {
        {"direction 90 turns by 270", true, 90, 0, &counterClockwise, 2},
        {"direction 270 turns by 90", true, 270, 0, &clockwise, 2},
        {"direction 180", true, 180, 0, &half, 3},
        {"direction 0", true, 0, 1, &none, 3},
        {"an odd direction", true, 45, 1, &none, 3},
        {"no direction: the setting", true, -1, 1, &clockwise, 2},
        {"automatic without a direction", true, -1, 4, &none, 3},
        {"no store: setting 3", false, 0, 3, &counterClockwise, 2},
        {"no store: setting 2", false, 0, 2, &half, 3},
        {"no store: setting 4", false, 0, 4, &none, 3},
        {"no store: setting 7", false, 0, 7, &none, 3},
    };
    // The direction in the store wins over the setting: direction 0 with setting 1 leaves the page
    // alone. The setting counts only if there is no direction or no store, and then 1, 2 and 3
    // turn by 90, 180 and 270 degrees. Other values, such as 4 and 7 here, do not turn the page.
    for (const Case& c : cases) {
        ScriptedAlmanac info;
        info.value(AV_ORIENTATION, c.setting);
        MemoryStore store;
        // A direction of -1 leaves the entry out altogether, which is not the same as storing 0.
        if (c.direction >= 0) store.set_long(INFO_ORIENTATION, c.direction);
        COrvRotate step;
        ASSERT_EQ(0, step.Init(&info));
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, RunStep(step, Numbered(8, 3, 2), &out, c.withStore ? &store : nullptr)) << c.name;
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(c.width, out->get_width()) << c.name;
        EXPECT_EQ(*c.expected, Pixels(out)) << c.name;
        EXPECT_EQ(300, out->get_xres()) << c.name;
        EXPECT_EQ(200, out->get_yres()) << c.name << ": resolutions stay as they were";
        out->Release();
    }
}

TEST(RotateStep, DirectionNinetyComesBackUpright) {
    // The page as scanned lies turned 90 degrees clockwise; turned by 270 it is the original again.
    CImg* original = Numbered(24, 5, 3);
    // The pixels are copied before the image is released. The 5 x 3 page becomes 3 x 5 by the
    // first turn and 5 x 3 again by the second, and colour pixels also show that their three bytes
    // stay in order.
    const std::vector<uint8_t> upright = Pixels(original);
    IOrvImage* lying = nullptr;
    ASSERT_EQ(0, Rotate90(original, &lying));
    original->Release();
    MemoryStore store;
    store.set_long(INFO_ORIENTATION, 90);
    ScriptedAlmanac info;
    COrvRotate step;
    step.Init(&info);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, RunStep(step, lying, &out, &store));
    EXPECT_EQ(5, out->get_width());
    EXPECT_EQ(3, out->get_length());
    EXPECT_EQ(upright, Pixels(out));
    out->Release();
}

TEST(RotateStep, SmallPagesOfEachDepth) {
    // 2 x 3 colour (A B / C D / E F) turned clockwise: E C A / F D B, top-left at top-right.
    CImg* colour = Numbered(24, 2, 3);
    IOrvImage* turned = nullptr;
    ASSERT_EQ(0, Rotate90(colour, &turned));
    EXPECT_EQ(3, turned->get_width());
    EXPECT_EQ(2, turned->get_length());
    // Three pixels of 3 bytes make 9, so a turned line is packed and not padded to a multiple of
    // 4.
    EXPECT_EQ(9, turned->get_sync());
    // Each pixel is three bytes in a row: A is 1 2 3, C is 7 8 9 and E is 13 14 15. The first line
    // is E C A, so it starts with 13.
    const std::vector<uint8_t> expected = {13, 14, 15, 7, 8, 9, 1, 2, 3, 16, 17, 18, 10, 11, 12, 4, 5, 6};
    EXPECT_EQ(expected, Pixels(turned));
    turned->Release();
    colour->Release();

    // Three padded lines turned by 180 in place: the middle line mirrored, padding kept.
    CImg* odd = Numbered(8, 3, 3, 4);
    EXPECT_EQ(0, Rotate180(odd));
    const std::vector<uint8_t> bytes(odd->get_data(), odd->get_data() + 12);
    EXPECT_EQ((std::vector<uint8_t>{9, 8, 7, 0xEE, 6, 5, 4, 0xEE, 3, 2, 1, 0xEE}), bytes);
    odd->Release();
}

// ---- tumbler.exe ----

class TumblerTurn : public ::testing::Test {
protected:
    void SetUp() override {
        // The files of an earlier run are removed, so that a test cannot mistake them for what its
        // own call of the tool left behind. The exit code is set back to 0 as well.
        DeleteFileA(TestFile("tumbler_command.txt").c_str());
        DeleteFileA(TestFile("tumbler_input.bin").c_str());
        script(0);
    }
    void TearDown() override { DeleteFileA(TestFile("tumbler_script.ini").c_str()); }
    void script(int exitCode) {
        WritePrivateProfileStringA("tumbler", "exit", std::to_string(exitCode).c_str(),
                                   TestFile("tumbler_script.ini").c_str());
    }
    // The file named on tumbler's command line.
    std::string file_given() {
        // The command line is the quoted path of the program, a space and then the file name
        // without quotes. What follows the first part is returned, or an empty text if nothing
        // does.
        const std::string line = FileText(TestFile("tumbler_command.txt"));
        const std::string program = "\"" + TestFile("tumbler.exe") + "\" ";
        EXPECT_EQ(0u, line.find(program)) << line;
        return line.size() > program.size() ? line.substr(program.size()) : "";
    }
};

TEST_F(TumblerTurn, SameTurnAsInProcessAndTheResultHoldsTheInput) {
    struct Case {
        int32_t bpp, width, length, sync, setting;
    } cases[] = {
        {8, 7, 5, 8, 1},     // padded lines, clockwise
        {24, 4, 3, 12, 3},   // counter-clockwise
        {24, 5, 2, 16, 1},   // padded colour lines
    };
    // The turn in this process serves as the model for the one made by the tool. It has to be made
    // before NoTurnMemory is in force, since Rotate90 and Rotate270 would get no image then.
    for (const Case& c : cases) {
        CImg* reference = Numbered(c.bpp, c.width, c.length, c.sync);
        IOrvImage* expected = nullptr;
        ASSERT_EQ(0, c.setting == 1 ? Rotate90(reference, &expected) : Rotate270(reference, &expected));
        reference->Release();

        ScriptedAlmanac info;
        info.value(AV_ORIENTATION, c.setting);
        COrvRotate step;
        step.Init(&info);
        CImg* page = Numbered(c.bpp, c.width, c.length, c.sync);
        // Whole lines with their padding are copied before the step runs, because the turned
        // pixels are written over the page.
        const std::vector<uint8_t> lines(page->get_data(), page->get_data() + c.sync * c.length);
        IOrvImage* in = page;
        IOrvImage* out = nullptr;
        {
            // The block limits the lack of memory to this one call.
            NoTurnMemory seam;
            ASSERT_EQ(0, step.execute(in, &out, nullptr)) << c.bpp << " bpp";
        }
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(page->get_data(), out->get_data()) << "the turned lines are back in the page's own buffer";
        in->Release();  // as the pipeline does: the result must keep the page alive

        EXPECT_EQ(expected->get_width(), out->get_width());
        EXPECT_EQ(expected->get_length(), out->get_length());
        EXPECT_EQ(expected->get_sync(), out->get_sync());
        EXPECT_EQ(c.bpp, out->get_bpp());
        EXPECT_EQ(Pixels(expected), Pixels(out)) << c.bpp << " bpp, setting " << c.setting;
        expected->Release();
        out->Release();

        // The command line and the file as tumbler got it, byte for byte.
        const std::string file = file_given();
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str())) << "no rt file left: " << file;
        const size_t slash = file.rfind('\\');
        EXPECT_EQ(0u, file.compare(slash + 1, 2, "rt")) << file;
        const std::vector<uint8_t> input = Bytes(TestFile("tumbler_input.bin"));
        // Eight 32-bit numbers come before the lines. For the first case they are 90, 7, 5, 8,
        // 300, 300, 8 and 0, followed by 8 * 5 = 40 bytes, so the file has 72 bytes. The padding
        // is sent too, as the tool is told the line length.
        const int32_t header[8] = {c.setting == 1 ? 90 : 270, c.width, c.length, c.sync, 300, 300, c.bpp, 0};
        ASSERT_EQ(32u + lines.size(), input.size());
        EXPECT_EQ(0, std::memcmp(header, input.data(), 32)) << "angle and header, the horizontal resolution twice";
        EXPECT_TRUE(std::equal(lines.begin(), lines.end(), input.begin() + 32));
    }
}

TEST_F(TumblerTurn, ViewKeepsACountedInputAlive) {
    CountedImage::alive = 0;
    auto* page = new CountedImage("page", 8, 6, 4);
    ScriptedAlmanac info;
    info.value(AV_ORIENTATION, 1);
    COrvRotate step;
    step.Init(&info);
    IOrvImage* out = nullptr;
    {
        NoTurnMemory seam;
        ASSERT_EQ(0, RunStep(step, page, &out, nullptr));
    }
    // The result points into the page's buffer and so has to hold a reference to the page. Without
    // it the release in RunStep would leave the result with freed memory. When the result goes,
    // the page goes with it.
    EXPECT_EQ(1, CountedImage::alive) << "released by the pipeline, still held by the result";
    EXPECT_EQ(4, out->get_width());
    out->Release();
    EXPECT_EQ(0, CountedImage::alive);
}

TEST_F(TumblerTurn, ToolFailureIsTheStepsResult) {
    script(5);
    ScriptedAlmanac info;
    info.value(AV_ORIENTATION, 3);
    COrvRotate step;
    step.Init(&info);
    CImg* page = Numbered(8, 4, 4);
    const std::vector<uint8_t> before = Pixels(page);
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    {
        // Without this object the turn would succeed in the process and the tool with its exit
        // code 5 would not be started.
        NoTurnMemory seam;
        EXPECT_EQ(5, step.execute(in, &out, nullptr));
    }
    // The page's buffer is also where the result would go, so it must not be written until the
    // tool has succeeded.
    EXPECT_EQ(before, Pixels(page)) << "the page is untouched";
    const std::string file = file_given();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(file.c_str())) << "the file is deleted";
    page->Release();

    // A 1-bit page cannot go to the tool at all.
    ImageInfo binary;
    binary.width = 16;
    binary.length = 2;
    binary.bpp = 1;
    IOrvImage* bits = create_image(binary);
    NoTurnMemory seam;
    // Called directly, so that the refusal comes from this function and not from a check in
    // execute.
    EXPECT_EQ(-4500, COrvRotate::rotate_outprocess(bits, &out, 90));
    bits->Release();
}

TEST_F(TumblerTurn, WithoutTheToolThePageFails) {
    ToolAway away("tumbler.exe");
    // If the program could not be moved it would still be found, and the test would prove nothing,
    // so it stops here. The object puts the program back when the test ends.
    ASSERT_TRUE(away.moved);
    // The number of files is compared before and after, since files with this prefix may already
    // be in the folder.
    const int before = TempFilesOf("rt");
    CImg* page = Numbered(8, 4, 4);
    IOrvImage* out = nullptr;
    {
        NoTurnMemory seam;
        EXPECT_EQ(-4500, COrvRotate::rotate_outprocess(page, &out, 90));
    }
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(before, TempFilesOf("rt")) << "no \"rt\" file left";
    page->Release();
}

// ---- band steps ----

uint8_t BandValue(int32_t x, int32_t y) { return static_cast<uint8_t>((7 * x + 13 * y) % 251 + 1); }

// "EnableUpsideDown" in the PFS.ini beside the program while it lives.
class UpsideDownSwitch {
public:
    explicit UpsideDownSwitch(int on) {
        WritePrivateProfileStringA("PFS", "EnableUpsideDown", std::to_string(on).c_str(), m_path.c_str());
    }
    // This deletes the whole PFS.ini and not just the one key, so no other key set beside it
    // survives.
    ~UpsideDownSwitch() { DeleteFileA(m_path.c_str()); }

private:
    // The path is filled in before the body of the constructor runs, so it is ready for the write
    // there.
    std::string m_path = FileBesideModule(ThisModule(), "PFS.ini");
};

TEST(RotateBlockStep, BandsBuildTheTurnedPage) {
    // The bands of 100, 100 and 37 lines add up to exactly 237, so the last one ends with the
    // window. The number does not divide evenly, so the last band is shorter than the others.
    const int32_t width = 50, length = 237;  // the window, gray
    // Bands read top down of a page that a whole-page read turns by 180
    // degrees ("EnableUpsideDown" on) get the other quarter turn.
    struct Case {
        int upsideDown;
        int32_t mode;
        bool clockwise;
    } cases[] = {{0, 1, true}, {0, 3, false}, {1, 1, false}, {1, 3, true}};
    for (const Case& c : cases) {
        UpsideDownSwitch upsideDown(c.upsideDown);
        const int32_t mode = c.mode;
        CountedImage::alive = 0;
        ScriptedAlmanac info;
        info.depth(ALMANAC_APP, 8);
        info.sides[1].width = width;
        info.sides[1].length = length;
        info.value(AV_ORIENTATION, mode);
        COrvRotateBlock step;
        ASSERT_EQ(0, step.Init(&info));
        // Counts the page lines already given, so that a band's pixels follow from their place on
        // the page and not from their place in the band.
        int32_t first = 0;
        for (int32_t lines : {100, 100, 37}) {
            auto* band = new CountedImage("band", 8, width, lines);
            for (int32_t y = 0; y < lines; ++y)
                for (int32_t x = 0; x < width; ++x) band->get_data()[y * width + x] = BandValue(x, first + y);
            IOrvImage* in = band;
            IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
            ASSERT_EQ(0, step.execute(in, &out, nullptr));
            EXPECT_EQ(nullptr, out) << "nothing goes on for the band";
            first += lines;
        }
        // The step copies the pixels into its own page and takes each band over, which is why the
        // test does not release them.
        EXPECT_EQ(0, CountedImage::alive) << "every band released";
        IOrvImage* none = nullptr;
        IOrvImage* page = nullptr;
        ASSERT_EQ(0, step.execute_end(none, &page, nullptr));
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(length, page->get_width());
        EXPECT_EQ(width, page->get_length());
        int wrong = 0;
        for (int32_t y = 0; y < length; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t column = c.clockwise ? length - 1 - y : y;
                const int32_t line = c.clockwise ? x : width - 1 - x;
                wrong += page->get_data()[line * page->get_sync() + column] != BandValue(x, y);
            }
        EXPECT_EQ(0, wrong) << "mode " << mode << ", EnableUpsideDown " << c.upsideDown;
        page->Release();
        IOrvImage* again = reinterpret_cast<IOrvImage*>(1);
        EXPECT_EQ(0, step.execute_end(none, &again, nullptr));
        EXPECT_EQ(nullptr, again) << "the page was handed out once";
    }
}

TEST(RotateBlockStep, LinesPastTheWindowAndWideBandsAreClipped) {
    UpsideDownSwitch upsideDown(0);
    ScriptedAlmanac info;
    info.depth(ALMANAC_APP, 24);
    // The window is smaller than the bands in both directions. Only the first 4 of 6 pixels are
    // kept, and of the 2 + 4 lines only 3 fit, so the last three lines of the second band are
    // dropped without an error.
    info.sides[1].width = 4;
    info.sides[1].length = 3;
    info.value(AV_ORIENTATION, 1);
    COrvRotateBlock step;
    ASSERT_EQ(0, step.Init(&info));
    // Two bands: 2 lines 6 pixels wide (wider than the window), then 4 lines past its end.
    for (int32_t lines : {2, 4}) {
        CImg* band = Numbered(24, 6, lines);
        IOrvImage* in = band;
        IOrvImage* out = nullptr;
        ASSERT_EQ(0, step.execute(in, &out, nullptr));
    }
    IOrvImage* none = nullptr;
    IOrvImage* page = nullptr;
    ASSERT_EQ(0, step.execute_end(none, &page, nullptr));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(3, page->get_width());
    EXPECT_EQ(4, page->get_length());
    // Column 2 holds page line 0 (first band's line 0), column 1 line 1, and
    // column 0 line 2 (second band's line 0); pixel x on page line x.
    for (int32_t x = 0; x < 4; ++x) {
        // Columns 2, 1 and 0 start at bytes 6, 3 and 0. For x = 2 they begin with 7, 25 and 7,
        // where 25 is the 18 bytes of a band line plus 7.
        const uint8_t* line = page->get_data() + x * page->get_sync();
        EXPECT_EQ(3 * x + 1, line[6]) << x;        // band 1, line 0, pixel x
        EXPECT_EQ(18 + 3 * x + 1, line[3]) << x;   // band 1, line 1
        EXPECT_EQ(3 * x + 1, line[0]) << x;        // band 2, line 0
    }
    page->Release();
}

TEST(RotateBlockStep, OtherSettingsPassBandsOn) {
    UpsideDownSwitch upsideDown(0);
    // Only the quarter turns 1 and 3 need a page to be built. For the others neither the depth nor
    // the window is set, and both calls hand back the very image they were given.
    for (int32_t mode : {0, 2, 4}) {
        ScriptedAlmanac info;
        info.value(AV_ORIENTATION, mode);
        COrvRotateBlock step;
        ASSERT_EQ(0, step.Init(&info));
        CImg* band = Numbered(8, 3, 2);
        IOrvImage* in = band;
        IOrvImage* out = nullptr;
        EXPECT_EQ(0, step.execute(in, &out, nullptr));
        EXPECT_EQ(band, out);
        EXPECT_EQ(0, step.execute_end(in, &out, nullptr));
        EXPECT_EQ(band, out);
        band->Release();
    }
}

TEST(UpDownStep, GrayAndColourBandsTurnInPlace) {
    CUpDown step;
    // The step needs no scan information, so null is accepted here, unlike with COrvRetouch.
    ASSERT_EQ(0, step.Init(nullptr));
    CImg* gray = Numbered(8, 2, 2);
    IOrvImage* in = gray;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, nullptr));
    EXPECT_EQ(gray, out);
    // The band is turned by 180 degrees: 1 2 / 3 4 becomes 4 3 / 2 1. Swapping the lines alone
    // would give 3 4 / 1 2.
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1}), Pixels(gray));
    gray->Release();

    ImageInfo binary;
    binary.width = 8;
    binary.length = 2;
    binary.bpp = 1;
    CImg* bits = create_image(binary);
    bits->get_data()[0] = 0x80;
    bits->get_data()[1] = 0x01;
    in = bits;
    ASSERT_EQ(0, step.execute(in, &out, nullptr));
    EXPECT_EQ(0x80, bits->get_data()[0]) << "1-bit bands pass untouched";
    EXPECT_EQ(0x01, bits->get_data()[1]);
    bits->Release();
}

TEST(TurnSteps, MadeAsRealSteps) {
    struct Case {
        StepId id;
        const char* name;
        int32_t kind;
    } cases[] = {
        {StepId::AutoOrientation, "COrvAutoOrientation", kKindAutoOrientation},
        {StepId::Rotate, "COrvRotate", kKindOther},
        {StepId::RotateBlock, "COrvRotateBlock", kKindOther},
        {StepId::UpDown, "CUpDown", kKindOther},
    };
    // MakeStep gives a new object that the caller has to delete. The class name shows that the
    // right type stands behind each id.
    for (const Case& c : cases) {
        COrvIPModule* step = MakeStep(c.id);
        ASSERT_NE(nullptr, step);
        EXPECT_STREQ(c.name, step->class_name());
        EXPECT_EQ(c.kind, step->get_kind());
        delete step;
    }
}

TEST(RotateStep, AutomaticWithoutADirectionIsLogged) {
    // The log has to be open before the step runs, and its text is read before it is closed again.
    OpenInfoLog(GetModuleHandleA(nullptr));
    const std::string logPath = LogFilePath();
    ScriptedAlmanac info;
    info.value(AV_ORIENTATION, 4);
    MemoryStore store;
    COrvRotate step;
    step.Init(&info);
    CImg* page = Numbered(8, 3, 2);
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, RunStep(step, page, &out, &store));
    // The missing direction is only logged: the step returns 0 and hands on the same page, so the
    // single release through out is enough.
    EXPECT_EQ(page, out) << "not turned";
    out->Release();
    const std::string log = FileText(logPath);
    CloseInfoLog();
    EXPECT_NE("", LineWith(log, "store->get_information() error -4514"));
}

}  // namespace
