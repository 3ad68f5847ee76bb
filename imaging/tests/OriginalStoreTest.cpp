// The original image store, the step that makes it, the scan information
// wrapper and the debug dumps.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "AlmanacWrapper.h"
#include "ImageDumps.h"
#include "ImageFactory.h"
#include "JpegImg.h"
#include "OriginalImageStore.h"
#include "PfsConfig.h"
#include "RegistryGuard.h"
#include "RetouchDoubles.h"
#include "StoreOriginalImage.h"

using namespace orv;
using retouchtest::MemoryStore;
using retouchtest::ScriptedAlmanac;

namespace {

// Byte x of line y of a test page: different in every line of a band.
uint8_t PatternByte(int32_t x, int32_t y) { return static_cast<uint8_t>((y * 7 + x * 3) & 0xFF); }

// A sync of 0 leaves the line stride to create_image: 3 pixels of 24 bits then give lines of 9
// bytes. The fill runs over the whole stride and not just the width, so padding bytes have known
// values too and a test may compare whole buffers with memcmp. The horizontal resolution is fixed
// at 300 while the vertical one is free, so a mix-up of the two shows. The caller owns the page.
CImg* MakePage(int32_t bpp, int32_t width, int32_t length, int32_t yres, int32_t sync = 0) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.sync = sync;
    info.xres = 300;
    info.yres = yres;
    info.bpp = bpp;
    CImg* page = create_image(info);
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < page->get_sync(); ++x) page->get_data()[y * page->get_sync() + x] = PatternByte(x, y);
    return page;
}

bool FileExists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A store holding the page, made as the pipeline's step makes it.
COriginalImageStore* StoreOf(IOrvImage* page) {
    // The new store carries one reference, which the caller has to release. A failed write is
    // recorded but does not stop the helper, so the caller gets a store either way.
    auto* store = new COriginalImageStore;
    EXPECT_EQ(0, store->write_image(page));
    return store;
}

// 37 pixels of 24 bits take 111 bytes, so the sync of 112 leaves one padding byte in each line.
// The store has to keep the page's own stride: one worked out again from width and depth could
// differ and shift the lines.
TEST(OriginalImageStore, GivesThePageBackAsOneImage) {
    CImg* page = MakePage(24, 37, 50, 300, 112);
    COriginalImageStore* store = StoreOf(page);
    IOrvImage* copy = nullptr;
    ASSERT_EQ(0, store->get_image(&copy));
    EXPECT_EQ(37, copy->get_width());
    EXPECT_EQ(50, copy->get_length());
    EXPECT_EQ(112, copy->get_sync());
    EXPECT_EQ(24, copy->get_bpp());
    EXPECT_EQ(300, copy->get_xres());
    // The comparison covers 112 x 50 bytes, the padding byte of each line included.
    EXPECT_EQ(0, memcmp(page->get_data(), copy->get_data(), 112 * 50));
    copy->Release();
    store->Release();
    page->Release();
}

// The band length is an integer division of yres x 1000 by 254, so fractions are dropped: 2 dpi
// gives 2000 / 254 = 7.87, hence 7 lines. The last band takes what is left, as in 5000 - 4 x 1181
// = 276, and a page that divides evenly ends on a full band.
TEST(OriginalImageStore, GivesThePageBackInBandsOfHundredMillimetres) {
    struct Case {
        const char* what;
        int32_t length, yres;
        std::vector<int32_t> bands;
    } cases[] = {
        // 300 x 1000 / 254 = 1181 lines per band.
        {"5000 lines at 300 dpi", 5000, 300, {1181, 1181, 1181, 1181, 276}},
        {"a multiple of the band: no empty band", 2362, 300, {1181, 1181}},
        {"one short band", 1000, 300, {1000}},
        // yres x 1000 / 254 below 1 used to divide by zero.
        {"no vertical resolution: one band of the whole page", 40, 0, {40}},
        {"2 dpi: bands of 7 lines", 16, 2, {7, 7, 2}},
    };
    for (const Case& c : cases) {
        CImg* page = MakePage(24, 3, c.length, c.yres);
        COriginalImageStore* store = StoreOf(page);
        IOrvEnumImage* bands = nullptr;
        ASSERT_EQ(0, store->get_images(&bands)) << c.what;
        std::vector<int32_t> lengths;
        // Counts the lines already compared. Times 9 bytes a line it is the offset in the page
        // where the next band must begin, so a skipped or repeated line fails the comparison.
        int32_t line = 0;
        for (int32_t i = 0; i < bands->get_count(); ++i) {
            IOrvImage* band = nullptr;
            ASSERT_EQ(S_OK, bands->get_image(i, &band));
            lengths.push_back(band->get_length());
            EXPECT_EQ(3, band->get_width());
            EXPECT_EQ(9, band->get_sync());
            EXPECT_EQ(c.yres, band->get_yres());
            // Each band holds the page's next lines.
            EXPECT_EQ(0, memcmp(page->get_data() + line * 9, band->get_data(), band->get_length() * 9)) << c.what;
            line += band->get_length();
            band->Release();
        }
        // Comparing the two lists checks the number of bands, their lengths and their order at
        // once.
        EXPECT_EQ(c.bands, lengths) << c.what;
        bands->Release();
        store->Release();
        page->Release();
    }
}

// A store written in the pipe form with fewer lines than its length says.
COriginalImageStore* ShortStore(int32_t length, int32_t linesWritten) {
    auto* store = new COriginalImageStore;
    // The store is told to expect `length` lines of 4 bytes, but the next call appends only
    // linesWritten of them. The vertical resolution of 2 makes bands of 7 lines, so a short page
    // still has more than one band.
    EXPECT_EQ(0, store->open_file(4, length, 8, 300, 2, 4, 0));
    std::vector<uint8_t> lines(4 * linesWritten, 0x11);
    EXPECT_EQ(0, store->append_lines(lines.data(), static_cast<uint32_t>(lines.size())));
    // The file has to be closed before it is read back, because the readers open it without
    // sharing and Windows refuses that while another handle is open.
    store->close_file();
    return store;
}

// Leaves freed heap blocks of that size full of 0xCD, so that a buffer that
// is not cleared shows it.
void DirtyTheHeap(uint32_t bytes) {
    // Several blocks of the same size make it likely that the next allocation of that size gets a
    // dirty one. The heap gives no guarantee, so callers pass the exact size of the buffer they
    // want to catch.
    for (int i = 0; i < 8; ++i) {
        void* block = HeapAlloc(GetProcessHeap(), 0, bytes);
        memset(block, 0xCD, bytes);
        HeapFree(GetProcessHeap(), 0, block);
    }
}

// Ten lines of 4 bytes are announced and three are in the file: the first 12 bytes must be 0x11
// and the other 28 zero. Reaching the end of the file early is not an error for get_image or
// get_images.
TEST(OriginalImageStore, AShortReadLeavesTheUnreadLinesZero) {
    COriginalImageStore* store = ShortStore(10, 3);
    DirtyTheHeap(40);
    IOrvImage* page = nullptr;
    ASSERT_EQ(0, store->get_image(&page));
    std::vector<uint8_t> expected(40, 0);
    memset(expected.data(), 0x11, 12);
    EXPECT_EQ(expected, std::vector<uint8_t>(page->get_data(), page->get_data() + 40));
    page->Release();

    // 2 dpi: bands of 7 lines and 3 lines; the file ends in the first.
    DirtyTheHeap(28);
    // At 4 bytes a line, 28 and 12 bytes are the sizes of the two band buffers, 7 and 3 lines.
    DirtyTheHeap(12);
    IOrvEnumImage* bands = nullptr;
    ASSERT_EQ(0, store->get_images(&bands));
    // The number of bands follows from the announced length of 10 and not from the bytes in the
    // file, so the band wholly past the file's end is handed out too.
    ASSERT_EQ(2, bands->get_count());
    IOrvImage* first = nullptr;
    IOrvImage* second = nullptr;
    bands->get_image(0, &first);
    bands->get_image(1, &second);
    // The first band mixes both cases: 12 bytes read from the file, then 16 that must be zero.
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.begin() + 28),
              std::vector<uint8_t>(first->get_data(), first->get_data() + 28));
    EXPECT_EQ(std::vector<uint8_t>(12, 0), std::vector<uint8_t>(second->get_data(), second->get_data() + 12));
    first->Release();
    second->Release();
    bands->Release();
    store->Release();
}

TEST(OriginalImageStore, ReadersDoNotShareTheFile) {
    CImg* page = MakePage(8, 16, 16, 300);
    COriginalImageStore* store = StoreOf(page);
    // Another reader holds the file, opened without sharing as get_image opens it.
    HANDLE reader = CreateFileA(store->file_name().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Opening without sharing succeeds only if nobody else has the file open, so this also shows
    // that a store at rest keeps no handle on it.
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    // Both pointers start as a non-null dummy, so finding nullptr later proves that the failing
    // call itself cleared them.
    IOrvImage* image = reinterpret_cast<IOrvImage*>(1);
    IOrvEnumImage* bands = reinterpret_cast<IOrvEnumImage*>(1);
    EXPECT_EQ(-4433, store->get_image(&image));
    EXPECT_EQ(nullptr, image);
    EXPECT_EQ(-4433, store->get_images(&bands));
    EXPECT_EQ(nullptr, bands);
    CloseHandle(reader);
    // The failure leaves no mark on the store: once the other handle is closed, the same object
    // reads its file again.
    ASSERT_EQ(0, store->get_image(&image));
    image->Release();
    store->Release();
    page->Release();
}

TEST(OriginalImageStore, TheFileLivesAsLongAsTheStore) {
    CImg* page = MakePage(8, 16, 16, 300);
    COriginalImageStore* store = StoreOf(page);
    const std::string name = store->file_name();
    char folder[MAX_PATH] = {};
    OrvGetTempPath(folder);
    // The file name must begin with the temp folder, and the next three characters must be "pfs"
    // in either case.
    EXPECT_EQ(0, name.compare(0, strlen(folder), folder)) << name;
    EXPECT_EQ(0, _strnicmp(name.c_str() + strlen(folder), "pfs", 3)) << name;
    EXPECT_TRUE(FileExists(name));
    // The query adds a second reference to the same object. The first Release takes the count from
    // 2 to 1 and the file stays; the second takes it to 0 and the file goes. The name was copied
    // beforehand, since the store cannot be asked once it is gone.
    IOriginalImageStore2* second = nullptr;
    ASSERT_EQ(S_OK, store->QueryInterface(IID_IOriginalImageStore2, reinterpret_cast<void**>(&second)));
    store->Release();
    EXPECT_TRUE(FileExists(name)) << "a reference is left";
    second->Release();
    EXPECT_FALSE(FileExists(name));
    page->Release();
}

TEST(OriginalImageStore, AnswersBothInterfacesOnOneObject) {
    auto* store = new COriginalImageStore;
    IUnknown* unknown = nullptr;
    IOriginalImageStore* first = nullptr;
    IOriginalImageStore2* second = nullptr;
    void* other = reinterpret_cast<void*>(1);
    ASSERT_EQ(S_OK, store->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    ASSERT_EQ(S_OK, store->QueryInterface(IID_IOriginalImageStore, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, store->QueryInterface(IID_IOriginalImageStore2, reinterpret_cast<void**>(&second)));
    // COM identifies an object by its IUnknown pointer, here the one of the first interface. The
    // second interface is a base of its own that may lie at another address, so it is compared
    // through a static_cast, which adjusts the pointer.
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(first));
    EXPECT_EQ(static_cast<IOriginalImageStore2*>(store), second);
    EXPECT_EQ(E_NOINTERFACE, store->QueryInterface(IID_IOrvImage, &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(E_POINTER, store->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(5u, store->AddRef()) << "one count: 1 + three answers + this";
    // Four releases take the count from 5 to 1. The last one goes through the second interface,
    // which must reach the same count and destroy the whole object.
    for (int i = 0; i < 4; ++i) store->Release();
    second->Release();
}

TEST(StoreOriginalImage, LeavesTheStoreAtKeyOneAndThePageGoesOn) {
    CStoreOriginalImage step;
    EXPECT_EQ(7, step.get_kind());
    MemoryStore store;
    CImg* page = MakePage(24, 20, 30, 300);
    IOrvImage* in = page;
    IOrvImage* out = nullptr;
    ASSERT_EQ(0, step.execute(in, &out, &store));
    // The step hands on the very page it was given, not a copy, and leaves the caller's input
    // pointer set.
    EXPECT_EQ(page, in);
    EXPECT_EQ(page, out);

    // The information store hands out a reference of its own. It is released as soon as the query
    // has added one for the typed pointer.
    IUnknown* entry = nullptr;
    ASSERT_EQ(0, store.get_information(INFO_ORIGINAL_STORE, &entry));
    IOriginalImageStore* original = nullptr;
    ASSERT_EQ(S_OK, entry->QueryInterface(IID_IOriginalImageStore, reinterpret_cast<void**>(&original)));
    entry->Release();
    IOrvImage* copy = nullptr;
    ASSERT_EQ(0, original->get_image(&copy));
    EXPECT_EQ(0, memcmp(page->get_data(), copy->get_data(), 60 * 30));
    copy->Release();
    // The file name is a member of the class and not of the interface, hence the cast. It is
    // copied now because both references to the object are about to go.
    const std::string name = static_cast<COriginalImageStore*>(original)->file_name();
    original->Release();
    // The test's own reference is gone, so the one held by the information store alone keeps the
    // file until clear() drops it.
    EXPECT_TRUE(FileExists(name));
    store.clear();
    EXPECT_FALSE(FileExists(name)) << "gone with the last reference";
    page->Release();
}

TEST(StoreOriginalImage, NoPageNoStoreOrNoFolder) {
    CStoreOriginalImage step;
    MemoryStore store;
    IOrvImage* in = nullptr;
    IOrvImage* out = reinterpret_cast<IOrvImage*>(1);
    // No page counts as success: the output is set to null and nothing is stored. A page without
    // an information store, further down, is an error.
    EXPECT_EQ(0, step.execute(in, &out, &store));
    EXPECT_EQ(nullptr, out);
    EXPECT_TRUE(store.entries.empty());

    CImg* page = MakePage(8, 4, 4, 300);
    in = page;
    EXPECT_EQ(-4433, step.execute(in, &out, nullptr));
    page->Release();
}

// A page whose bytes (sync x length) do not fit 32 bits; only its first
// line has pixels behind it.
class HugePage final : public IOrvImage {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the object lives on the test's stack, where no Release may
    // delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_line.data(); }
    int32_t STDMETHODCALLTYPE get_width() override { return 65536; }
    int32_t STDMETHODCALLTYPE get_length() override { return 65537; }
    int32_t STDMETHODCALLTYPE get_sync() override { return 65536; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_spp() override { return 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return 8; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

private:
    // 65536 x 65537 is 4295032832, or 2^32 + 65536. Cut to 32 bits that leaves 65536, exactly one
    // line, so even a write of the wrapped size would stay inside this buffer.
    std::vector<uint8_t> m_line = std::vector<uint8_t>(65536, 7);
};

TEST(OriginalImageStore, APageTooLargeForOneWriteIsNotStored) {
    // It was written as 0 bytes and stored as a success.
    HugePage page;
    auto* store = new COriginalImageStore;
    EXPECT_EQ(-4433, store->write_image(&page));
    store->Release();

    CStoreOriginalImage step;
    MemoryStore info;
    IOrvImage* in = &page;
    IOrvImage* out = nullptr;
    // The step passes the store's error on and files nothing, so later steps do not find an entry
    // without a usable page.
    EXPECT_EQ(-4433, step.execute(in, &out, &info));
    EXPECT_TRUE(info.entries.empty()) << "no store at key 1";
}

TEST(AlmanacWrapper, AnswersDepthModeAndResolutionsItsOwnWay) {
    ScriptedAlmanac inner;
    // Four different numbers, so an answer from the wrong side or the wrong axis would show.
    inner.sides[0].xres = 600;
    inner.sides[1].xres = 200;
    inner.sides[0].yres = 601;
    inner.sides[1].yres = 201;
    // No mode answers 7 for the first two keys, so a 7 would mean that the inner object's value
    // came through.
    inner.value(AV_DITHER, 7).value(AV_TEXT_ENHANCED, 7).value(AV_PAGE_TYPE_BINARY_MODE, 3);
    struct Case {
        int32_t mode;
        int32_t key1, key12;
    } modes[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 0}};
    for (const Case& c : modes) {
        auto* view = new CAlmanacWrapper(&inner, c.mode, 1, 1, 1);
        // The mode decides these answers for both sides alike; the side passed makes no
        // difference.
        for (int32_t side : {ALMANAC_SCANNER, ALMANAC_APP}) {
            EXPECT_EQ(c.key1, view->get_value(side, AV_DITHER)) << c.mode;
            EXPECT_EQ(c.key12, view->get_value(side, AV_TEXT_ENHANCED)) << c.mode;
            EXPECT_EQ(3, view->get_value(side, AV_PAGE_TYPE_BINARY_MODE)) << "key 41 is the inner object's";
        }
        view->Release();
    }

    auto* view = new CAlmanacWrapper(&inner, 0, 1, 8, 8);
    EXPECT_EQ(1, view->get_spp(ALMANAC_APP));
    EXPECT_EQ(8, view->get_bps(ALMANAC_APP));
    EXPECT_EQ(8, view->get_bpp(ALMANAC_APP));
    // The depth given to the constructor holds for the application side. The scanner side keeps
    // the inner object's 3 samples and 24 bits.
    EXPECT_EQ(3, view->get_spp(ALMANAC_SCANNER));
    EXPECT_EQ(24, view->get_bpp(ALMANAC_SCANNER));
    // Resolutions 0: the inner object answers, per side.
    EXPECT_EQ(600, view->get_xres(ALMANAC_SCANNER));
    EXPECT_EQ(201, view->get_yres(ALMANAC_APP));
    // Once set, the two resolutions replace the inner object's on either side: the scanner's 600
    // becomes 150 and the application's 201 becomes 75.
    view->set_resolutions(150, 75);
    EXPECT_EQ(150, view->get_xres(ALMANAC_SCANNER));
    EXPECT_EQ(75, view->get_yres(ALMANAC_APP));
    EXPECT_EQ(2480, view->get_width(ALMANAC_APP, FALSE));
    EXPECT_EQ(-4433, view->Init(nullptr));
    EXPECT_EQ(-4433, view->Uninit());
    // An unchanged count means that the caller stays the owner and must keep the inner object
    // alive as long as the view.
    ULONG innerRefs = inner.refs;
    view->Release();
    EXPECT_EQ(innerRefs, inner.refs) << "the inner object is not released";
}

// The user's dump switches under HKCU, which every pipeline of any process
// reads: changed in a user key of this process's own that starts from the
// user's values.
class DumpSwitches : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the private root the switches would be written to the user's real key, so the
        // fixture stops here and the test body does not run.
        ASSERT_TRUE(m_user.active());
        RegCreateKeyExA(HKEY_CURRENT_USER, kDumpSwitchKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
    }
    void TearDown() override {
        RegDeleteValueA(m_key, "rawimage");
        RegDeleteValueA(m_key, "image");
        RegCloseKey(m_key);
    }
    void set(const char* name, DWORD value) {
        RegSetValueExA(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    DWORD get(const char* name) {
        // A value that does not exist reads as 0, because the failed query leaves the variable as
        // it was.
        DWORD value = 0, size = sizeof(value);
        RegQueryValueExA(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
        return value;
    }
    static std::string TempFile(const char* name) {
        char folder[MAX_PATH] = {};
        OrvGetTempPath(folder);
        return std::string(folder) + name;
    }

    // As a member it is made before SetUp and destroyed after TearDown, so the whole test, key
    // handling included, runs on the private root.
    orvtest::RegistryRootOfItsOwn m_user{HKEY_CURRENT_USER, {kDumpSwitchKey}};
    HKEY m_key = nullptr;
};

TEST_F(DumpSwitches, RawImageFiveWritesRawImage005AndCountsOn) {
    const std::string file = TempFile("raw_image005.bmp");
    // Removes a file left by an earlier run, so the one read below was written by this call.
    DeleteFileA(file.c_str());
    set("rawimage", 5);
    CImg* page = MakePage(24, 10, 2, 150);
    DumpRawImage(page);
    // One value is both switch and counter: 5 names the file and 6 waits for the next page.
    EXPECT_EQ(6u, get("rawimage"));
    const std::string bytes = [&] {
        HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // A file that is absent gives an empty string and fails the size check below. The 200
        // bytes leave room beyond the 118 expected, so a longer file is noticed too.
        std::string content(200, '\0');
        DWORD read = 0;
        if (h != INVALID_HANDLE_VALUE) {
            ReadFile(h, content.data(), 200, &read, nullptr);
            CloseHandle(h);
        }
        content.resize(read);
        return content;
    }();
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 30 bytes, padded to
    // 32, and 54 + 2 x 32 = 118.
    ASSERT_EQ(118u, bytes.size()) << "54 bytes of headers and two rows of 32";
    EXPECT_EQ("BM", bytes.substr(0, 2));
    // Both resolutions are the horizontal one: 300 dpi is 11811.02 pixels per
    // metre, which the BMP writer rounds up (150 dpi would be 5906).
    int32_t xppm = 0, yppm = 0;
    // The pixels per metre stand 24 bytes into the info header, which follows the 14-byte file
    // header: offset 38, with the vertical value 4 bytes later.
    memcpy(&xppm, bytes.data() + 38, 4);
    memcpy(&yppm, bytes.data() + 42, 4);
    EXPECT_EQ(11812, xppm);
    EXPECT_EQ(11812, yppm);
    DeleteFileA(file.c_str());
    page->Release();
}

TEST_F(DumpSwitches, OffMissingOrNotADwordWritesNothing) {
    const std::string file = TempFile("image000.bmp");
    CImg* page = MakePage(8, 10, 2, 300);
    set("image", 0);
    DumpImage(page);
    EXPECT_FALSE(FileExists(file));
    RegSetValueExA(m_key, "image", 0, REG_SZ, reinterpret_cast<const BYTE*>("7"), 2);
    DumpImage(page);
    EXPECT_FALSE(FileExists(TempFile("image007.bmp")));
    DumpImage(nullptr);
    page->Release();
}

TEST_F(DumpSwitches, AJpegPageIsNotDumpedAsLines) {
    // Read as 2480 x 3508 colour lines the 6-byte stream would be read far
    // past its end.
    set("image", 9);
    auto* jpeg = new CJpegImg(2480, 3508, 7440, 300, 300);
    // The block comes from malloc and is not freed here: it passes to the image with set_stream.
    uint8_t* stream = static_cast<uint8_t*>(malloc(6));
    memcpy(stream, "\xFF\xD8\x00\x00\xFF\xD9", 6);
    jpeg->set_stream(stream, 6);
    DumpImage(jpeg);
    EXPECT_FALSE(FileExists(TempFile("image009.bmp")));
    // A page that is skipped uses up no number.
    EXPECT_EQ(9u, get("image"));
    jpeg->Release();
}

}  // namespace
