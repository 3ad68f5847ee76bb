// OutprocessExecute of the installed Retouch.dll, with the installed
// sparrow.exe beside it, against the installed library's in-process execute
// on the same page and settings: the same result image, barcodes,
// orientation and original image.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "EnumImage.h"
#include "InfoLog.h"
#include "RetouchDoubles.h"
#include "TestPages.h"
#include "ToolProcesses.h"
#include "orv/OrvBarcodeResult.h"
#include "orv/OrvOriginalImageStore.h"
#include "orv/OrvRetouch.h"

using namespace orv;
using retouchtest::CountedImage;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

constexpr char kProductFolder[] = "C:\\Program Files\\Norvi Electronics\\PLT470\\";

struct Installed {
    Installed() {
        retouch = LoadLibraryA((std::string(kProductFolder) + "Retouch.dll").c_str());
        create = reinterpret_cast<CreateRetouchFn>(reinterpret_cast<void*>(GetProcAddress(retouch, "CreateRetouch")));
        outprocess = reinterpret_cast<OutprocessExecuteFn>(
            reinterpret_cast<void*>(GetProcAddress(retouch, "OutprocessExecute")));
    }
    static Installed& Instance() {
        static Installed installed;
        return installed;
    }
    HMODULE retouch = nullptr;
    CreateRetouchFn create = nullptr;
    OutprocessExecuteFn outprocess = nullptr;
};

// A page as bytes: width, length, bits per pixel and the lines.
struct Page {
    int32_t width = 0, length = 0, bpp = 0;
    std::vector<uint8_t> lines;
    int32_t sync() const { return bpp == 24 ? width * 3 : bpp == 8 ? width : (width + 7) / 8; }

    // An image of lines [from, from + count).
    CountedImage* image(int32_t from, int32_t count) const {
        auto* p = new CountedImage("page", bpp, width, count);
        std::memcpy(p->get_data(), lines.data() + size_t(from) * sync(), size_t(count) * sync());
        return p;
    }
};

// What a run leaves: the result's bytes (JPEG stream or lines), and the store.
struct Outcome {
    int code = -1;
    bool jpeg = false;
    int32_t width = 0, length = 0, bpp = 0, xres = 0;
    std::vector<uint8_t> bytes;
    int images = 0;

    void add(IOrvImage* image) {
        ++images;
        IOrvImage2* compressed = nullptr;
        width = image->get_width();
        bpp = image->get_bpp();
        xres = image->get_xres();
        if (image->QueryInterface(IID_IOrvImage2, reinterpret_cast<void**>(&compressed)) == S_OK && compressed) {
            jpeg = true;
            length = image->get_length();
            bytes.assign(compressed->get_data(), compressed->get_data() + compressed->get_data_size());
            compressed->Release();
            return;
        }
        length += image->get_length();
        // Only the pixel bytes of each line count.
        const int32_t used = bpp == 24 ? width * 3 : bpp == 8 ? width : (width + 7) / 8;
        for (int32_t y = 0; y < image->get_length(); ++y) {
            const uint8_t* line = image->get_data() + size_t(y) * image->get_sync();
            bytes.insert(bytes.end(), line, line + used);
        }
    }
};

Outcome InProcess(ScriptedAlmanac& info, const Page& page, MemoryStore& store) {
    Outcome o;
    IOrvRetouch* retouch = nullptr;
    if (Installed::Instance().create(&retouch) != S_OK) return o;
    if ((o.code = retouch->Init(&info)) == 0) {
        IOrvImage* in = page.image(0, page.length);
        IOrvImage* out = nullptr;
        o.code = retouch->execute(&in, &out, &store);
        if (in) in->Release();
        if (out) {
            o.add(out);
            out->Release();
        }
    }
    retouch->UnInit();
    retouch->Release();
    return o;
}

Outcome OutOfProcess(ScriptedAlmanac& info, const Page& page, const std::vector<int32_t>& bands, MemoryStore& store) {
    Outcome o;
    auto* list = new CEnumImage;
    int32_t from = 0;
    for (int32_t lines : bands) {
        list->add(page.image(from, lines));
        from += lines;
    }
    IOrvEnumImage* source = list;
    IOrvEnumImage* result = nullptr;
    o.code = Installed::Instance().outprocess(&source, &result, &info, &store);
    EXPECT_EQ(nullptr, source) << "the source list is taken over";
    if (result) {
        for (int32_t i = 0; i < result->get_count(); ++i) {
            IOrvImage* image = nullptr;
            if (result->get_image(i, &image) == S_OK && image) {
                o.add(image);
                image->Release();
            }
        }
        result->Release();
    }
    return o;
}

int32_t LongAt(MemoryStore& store, int32_t key) {
    IUnknown* entry = nullptr;
    if (store.get_information(key, &entry) != 0 || !entry) return INT32_MIN;
    IOrvLongData* value = nullptr;
    int32_t v = INT32_MIN;
    if (entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value)) == S_OK) {
        v = value->get_long();
        value->Release();
    }
    entry->Release();
    return v;
}

std::vector<std::string> BarcodesAt(MemoryStore& store) {
    std::vector<std::string> found;
    IUnknown* entry = nullptr;
    if (store.get_information(INFO_BARCODE_RESULT, &entry) != 0 || !entry) return found;
    IOrvBarcodeResult* codes = nullptr;
    if (entry->QueryInterface(IID_IOrvBarcodeResult, reinterpret_cast<void**>(&codes)) == S_OK) {
        for (int32_t i = 0; i < codes->get_count(); ++i)
            found.push_back(std::string(codes->get_text(i)) + " " + std::to_string(codes->get_type(i)) + " " +
                            std::to_string(codes->get_xpos(i)) + "," + std::to_string(codes->get_ypos(i)) + " " +
                            std::to_string(codes->get_width(i)) + "x" + std::to_string(codes->get_height(i)) + " " +
                            std::to_string(codes->get_orientation(i)) + " unit " + std::to_string(codes->get_unit()));
        codes->Release();
    }
    entry->Release();
    return found;
}

class OutprocessRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, Installed::Instance().outprocess) << "Retouch.dll installed with OutprocessExecute";
        CountedImage::alive = 0;
    }
    void TearDown() override { EXPECT_EQ(0, CountedImage::alive) << "every source image released"; }
};

// A colour page that leaves as a JPEG: the same stream out of process, the
// page handed over in three bands of 100, 100 and 37 lines.
TEST_F(OutprocessRoad, ColourPageLeavesAsTheSameJpeg) {
    Page page{600, 237, 24, {}};
    page.lines.resize(size_t(page.sync()) * page.length);
    for (int32_t y = 0; y < page.length; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            uint8_t* p = page.lines.data() + size_t(y) * page.sync() + x * 3;
            p[0] = uint8_t(x * 255 / page.width), p[1] = uint8_t(y), p[2] = uint8_t((x + y) & 0xFF);
        }
    ScriptedAlmanac info;
    for (auto& side : info.sides) side.width = page.width, side.length = page.length;
    info.value(AV_COMPRESSION_JPEG, 1).value(AV_JPEG_QUALITY, 80);

    MemoryStore inStore, outStore;
    const Outcome in = InProcess(info, page, inStore);
    ASSERT_EQ(0, in.code);
    ASSERT_TRUE(in.jpeg);
    const Outcome out = OutOfProcess(info, page, {100, 100, 37}, outStore);
    ASSERT_EQ(0, out.code);
    ASSERT_TRUE(out.jpeg);
    EXPECT_EQ(1, out.images);
    EXPECT_EQ(in.width, out.width);
    EXPECT_EQ(in.length, out.length);
    EXPECT_EQ(in.bytes, out.bytes) << "the same JPEG stream";
}

// An upside-down gray page with a Code 128 label, orientation 4 and barcodes
// on: the same upright page (raw, in bands), the same 180 at key 3 and the
// same barcode at key 6.
TEST_F(OutprocessRoad, UpsideDownPageGivesTheSamePageOrientationAndBarcodes) {
    orvbartest::Page upright(4.0, 5.0, 300);
    upright.AddTextLines(0.3, 0.3, 3.7, 3.9, 11, 7);
    upright.Clear(0.5, 4.0, 3.5, 4.8);
    upright.PasteSymbol(orvbartest::Symbol("ORV-4711"), 2.0, 4.4, 0.0, 0.33, 10.0);
    const std::vector<uint8_t> turned = upright.Turned(2).Gray();
    Page page{upright.Width(), upright.Length(), 8, turned};

    ScriptedAlmanac info;  // the window in 1/1200 inch, the scanner side in pixels
    for (auto& side : info.sides) side.spp = 1, side.bps = side.bpp = 8;
    info.sides[0].width = page.width, info.sides[0].length = page.length;
    info.sides[1].width = 4800, info.sides[1].length = 6000;
    info.value(AV_ORIENTATION, 4).value(AV_BARCODE, 1).value(AV_BARCODE_TYPE, 0x10);
    info.value(AV_BARCODE_ORIENTATION, 3).value(AV_BARCODE_COUNT, 1);

    MemoryStore inStore, outStore;
    const Outcome in = InProcess(info, page, inStore);
    ASSERT_EQ(0, in.code);
    const Outcome out = OutOfProcess(info, page, {page.length}, outStore);
    ASSERT_EQ(0, out.code);
    EXPECT_FALSE(out.jpeg);
    EXPECT_EQ(in.width, out.width);
    EXPECT_EQ(in.length, out.length);
    EXPECT_EQ(in.bpp, out.bpp);
    EXPECT_EQ(in.bytes, out.bytes) << "the same page";
    EXPECT_EQ(180, LongAt(inStore, INFO_ORIENTATION));
    EXPECT_EQ(LongAt(inStore, INFO_ORIENTATION), LongAt(outStore, INFO_ORIENTATION));
    const std::vector<std::string> codes = BarcodesAt(inStore);
    ASSERT_EQ(1u, codes.size());
    EXPECT_EQ(codes, BarcodesAt(outStore));
}

// The first of two windows keeps the original page at key 1: the client
// gets it back into an original image store of its own.
TEST_F(OutprocessRoad, TheOriginalPageComesBackForTheFurtherWindows) {
    Page page{320, 900, 8, {}};
    page.lines.resize(size_t(page.sync()) * page.length);
    for (size_t i = 0; i < page.lines.size(); ++i) page.lines[i] = uint8_t(i * 31 + i / 320);
    ScriptedAlmanac info;
    for (auto& side : info.sides) {
        side.width = page.width, side.length = page.length;
        side.spp = 1, side.bps = side.bpp = 8;
    }
    info.value(AV_WINDOW_COUNT, 2).value(AV_CURRENT_WINDOW, 1);

    MemoryStore inStore, outStore;
    const Outcome in = InProcess(info, page, inStore);
    ASSERT_EQ(0, in.code);
    const Outcome out = OutOfProcess(info, page, {500, 400}, outStore);
    ASSERT_EQ(0, out.code);
    EXPECT_EQ(in.bytes, out.bytes);
    for (MemoryStore* store : {&inStore, &outStore}) {
        IUnknown* entry = nullptr;
        ASSERT_EQ(0, store->get_information(INFO_ORIGINAL_STORE, &entry));
        IOriginalImageStore* original = nullptr;
        ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOriginalImageStore, reinterpret_cast<void**>(&original)));
        entry->Release();
        IOrvImage* image = nullptr;
        ASSERT_EQ(0, original->get_image(&image));
        original->Release();
        ASSERT_EQ(page.length, image->get_length());
        for (int32_t y = 0; y < page.length; ++y)
            ASSERT_EQ(0, std::memcmp(image->get_data() + size_t(y) * image->get_sync(),
                                     page.lines.data() + size_t(y) * page.sync(), size_t(page.width)))
                << "line " << y;
        image->Release();
    }
}

}  // namespace

namespace {

// Source headers that sparrow cannot trust, made from the caller's scanner
// side: sparrow refuses each with ERROR_INVALID_DATA (and closes its end of
// the call-back pipe), which OutprocessExecute passes on.
TEST_F(OutprocessRoad, SparrowRefusesSourceHeadersItCannotTrust) {
    struct Case {
        const char* what;
        void (*change)(ScriptedAlmanac::Side&);
    } cases[] = {
        {"width 0", [](ScriptedAlmanac::Side& s) { s.width = 0; }},
        {"16 bits per sample", [](ScriptedAlmanac::Side& s) { s.bps = 16; }},
        {"2 samples per pixel", [](ScriptedAlmanac::Side& s) { s.spp = 2; }},
        {"a width the lines cannot hold", [](ScriptedAlmanac::Side& s) { s.width = 65; }},
    };
    Page page{64, 20, 8, std::vector<uint8_t>(64 * 20, 200)};
    for (const Case& c : cases) {
        ScriptedAlmanac info;
        for (auto& side : info.sides) side.width = 64, side.length = 20, side.spp = 1, side.bps = side.bpp = 8;
        c.change(info.sides[0]);
        MemoryStore store;
        const Outcome out = OutOfProcess(info, page, {20}, store);
        EXPECT_EQ(int(0x8007000D), out.code) << c.what;
        EXPECT_EQ(0, out.images) << c.what;
    }
}

// sparrow driven by hand: command 1 must name the process that drives the
// command pipe and serves the call-back pipe; unknown codes are answered 0;
// command 3 without a pipeline answers E_OUTOFMEMORY; command 2 ends it.
TEST_F(OutprocessRoad, SparrowServesOnlyTheProcessOnItsCommandPipe) {
    std::string line = std::string("\"") + kProductFolder + "sparrow.exe\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    char name[64];
    snprintf(name, sizeof name, "\\\\.\\pipe\\%lu", process.dwProcessId);
    HANDLE pipe = INVALID_HANDLE_VALUE;
    // Short steps, the same 10 s bound: sparrow's pipe is there as soon as it has started.
    for (int i = 0; i < 500 && pipe == INVALID_HANDLE_VALUE; ++i) {
        pipe = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) Sleep(20);
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    const auto command = [&](int32_t code, const int32_t* argument) {
        int32_t message[5] = {code, 0, 0, 0, argument ? *argument : 0};
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(pipe, message, argument ? 20 : 16, &n, nullptr));
        int32_t answer = 1;
        EXPECT_TRUE(ReadFile(pipe, &answer, 4, &n, nullptr));
        return answer;
    };
    const int32_t other = int32_t(process.dwProcessId);
    EXPECT_EQ(int32_t(0x80070005), command(1, &other)) << "a process other than the one on the command pipe";
    const int32_t self = int32_t(GetCurrentProcessId());
    EXPECT_EQ(int32_t(0x80070002), command(1, &self)) << "this process serves no call-back pipe: one attempt";
    EXPECT_EQ(0, command(9, nullptr));
    EXPECT_EQ(int32_t(E_OUTOFMEMORY), command(3, nullptr));
    EXPECT_EQ(0, command(2, nullptr));
    CloseHandle(pipe);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(process.hProcess);
}

}  // namespace

// The installed sparrow frozen (every thread suspended) once it serves its
// command pipe, mid-page: the application's cancel, lent through the store,
// ends it and the page; killed instead, the page fails at once and the
// application's log holds the pipe's error at the error level.
namespace {

struct CancelFlag final : IOrvLongData {
    volatile LONG on = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvLongData)) return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int32_t STDMETHODCALLTYPE get_long() override { return on; }
    void STDMETHODCALLTYPE set_long(int32_t) override {}
};

}  // namespace

TEST_F(OutprocessRoad, AFrozenSparrowEndsAtTheCancelAndAKilledOneLeavesThePipesErrorInTheLog) {
    // A page large enough that sparrow is not through with it before the
    // freeze (sparrow is frozen as soon as its command pipe is taken).
    Page page{2400, 3200, 24, {}};
    page.lines.assign(size_t(page.sync()) * page.length, 0x80);
    ScriptedAlmanac info;
    for (auto& side : info.sides) side.width = page.width, side.length = page.length;
    OpenInfoLog(GetModuleHandleA(nullptr));
    const std::string logPath = retouchtest::LogFilePath();
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "killed" : "cancelled");
        MemoryStore store;
        CancelFlag cancel;
        store.entries[INFO_CANCEL] = &cancel;
        const size_t logFrom = retouchtest::FileText(logPath).size();
        Outcome out;
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread page_([&] {
            out = OutOfProcess(info, page, {page.length}, store);
            SetEvent(done);
        });
        const DWORD sparrow = orvtest::FreezeSparrowMidPage(GetCurrentProcessId(), 30000);
        EXPECT_NE(0u, sparrow) << "sparrow never served its command pipe";
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(done, 1000)) << "the page went on with sparrow frozen";
        if (kill) {
            HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, sparrow);
            if (process) TerminateProcess(process, 9), CloseHandle(process);
        } else {
            InterlockedExchange(&cancel.on, 1);
        }
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done, 60000)) << "the page did not end";
        page_.join();
        CloseHandle(done);
        store.entries.erase(INFO_CANCEL);
        EXPECT_TRUE(orvtest::Ended(sparrow, 10000)) << "sparrow still runs";
        EXPECT_EQ(kill ? int(0x8007006D) : int(0x800704C7), out.code);
        EXPECT_EQ(0, out.images);
        const std::string log = retouchtest::FileText(logPath).substr(logFrom);
        const std::string line = retouchtest::LineWith(log, "error 109 define_for_pipe");
        if (kill)
            EXPECT_NE(std::string::npos, line.find(" L3 ")) << log;
        else
            EXPECT_EQ("", line) << "a cancel is no pipe failure";
    }
    CloseInfoLog();
}
