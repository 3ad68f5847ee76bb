// How a flatbed page leaves Glassbed: the tags before and after its data, the
// pieces of at most 8192 bytes that the iterators hand out, and where the
// driver stage keeps the page (memory or a spool file).
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <vector>

#include "BoxWatcher.h"
#include "DeviceTestSupport.h"
#include "DriverProcess.h"
#include "EnumImage.h"
#include "FlatbedSettings.h"
#include "ControlDoubles.h"
#include "PageDoubles.h"
#include "PageImgIterator.h"
#include "PieceImage.h"
#include "RobinDoubleControl.h"
#include "SpooledPage.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using namespace glassbed;
using namespace glassbedtest;
namespace isis = orv::isis;

namespace {

// Sizes of every piece until has_next says no; the iterator's reason after that.
std::vector<int32_t> Pieces(CImgIterator& iterator, int* reason) {
    // The cap of 100 sizes lets an iterator that never says no fail the comparison instead of
    // hanging the test. A null piece also ends the loop, and the reason is then read from the
    // iterator in the same way.
    std::vector<int32_t> sizes;
    while (iterator.has_next() && sizes.size() < 100) {
        std::unique_ptr<CImgPiece> piece(iterator.next());
        if (!piece) break;
        sizes.push_back(piece->get_size());
    }
    *reason = iterator.reason_of_no_next();
    return sizes;
}

// A gray image whose bytes count up, so that pieces can be checked for content.
orv::IOrvImage* CountingImage(int32_t width, int32_t lines, uint8_t seed) {
    orv::CImg* image = NewImage(width, lines, 8);
    // The count runs over whole lines of get_sync() bytes and wraps at 256. With seed 0, byte
    // 29999 is 47, because 117 x 256 = 29952.
    for (int32_t i = 0; i < image->get_sync() * lines; ++i) image->get_data()[i] = static_cast<uint8_t>(seed + i);
    return image;
}

// Returns the values in the order they were put. Comparing with a one-element vector therefore
// also proves that the tag was put exactly once, and comparing with an empty one that it was not
// put at all.
std::vector<LONG> Values(const AdapterDouble& adapter, WORD tag) {
    std::vector<LONG> values;
    for (const auto& put : adapter.puts)
        if (put.tag == tag) values.push_back(put.value);
    return values;
}

// The last piece takes the remainder: 20000 = 2 x 8192 + 3616, and 10000 = 8192 + 1808.
TEST(PageIterator, HandsOutTheImageInPiecesOfAtMost8192Bytes) {
    struct Case {
        const char* name;
        orv::IOrvImage* image;
        std::vector<int32_t> pieces;
    } cases[] = {
        {"20000 raw bytes", CountingImage(200, 100, 0), {8192, 8192, 3616}},
        // A JPEG page is its stream: 10000 bytes, not line bytes x lines (24000).
        {"a JPEG stream", new CompressedImageDouble(10000), {8192, 1808}},
    };
    for (Case& c : cases) {
        ScanInfoDouble info;
        AdapterDouble adapter;
        CPageImgIterator iterator(&adapter, &info, nullptr);
        iterator.set_image(c.image);
        int reason = 0;
        EXPECT_EQ(c.pieces, Pieces(iterator, &reason)) << c.name;
        EXPECT_EQ(isis::kEndOfZone, reason) << c.name;
    }
}

// An empty vector in the table means the tag must not be put: the planar configuration is expected
// for the two colour cases and for neither gray nor binary.
TEST(PageIterator, ForwardTagsFollowTheImage) {
    struct Case {
        const char* name;
        int32_t bpp;
        bool jpeg;
        LONG compression;
        std::vector<LONG> photometric;
        std::vector<LONG> planar;
    } cases[] = {
        {"binary", 1, false, 1, {0}, {}},
        {"gray", 8, false, 1, {1}, {}},
        {"colour", 24, false, 1, {2}, {1}},
        {"JPEG colour", 24, true, 6, {2}, {1}},
    };
    for (const Case& c : cases) {
        ScanInfoDouble info;
        // Left and top differ so that a swapped x and y position would fail.
        info.left = 30;
        info.top = 45;
        AdapterDouble adapter;
        CPageImgIterator iterator(&adapter, &info, nullptr);
        // The cast is needed because the two arms are unrelated pointer types, and the conditional
        // operator finds no common type for them by itself.
        iterator.set_image(c.jpeg ? static_cast<orv::IOrvImage*>(new CompressedImageDouble(500)) : NewImage(64, 8, c.bpp));
        EXPECT_EQ(0, iterator.forward_tags()) << c.name;
        EXPECT_EQ(std::vector<LONG>{c.compression}, Values(adapter, isis::TAG_COMPRESSION)) << c.name;
        EXPECT_EQ(c.photometric, Values(adapter, isis::TAG_PHOTOMETRICINTERPRETATION)) << c.name;
        EXPECT_EQ(c.planar, Values(adapter, isis::TAG_PLANARCONFIGURATION)) << c.name;
        EXPECT_EQ(std::vector<LONG>{30}, Values(adapter, isis::TAG_XPOSITION)) << c.name;
        EXPECT_EQ(std::vector<LONG>{45}, Values(adapter, isis::TAG_YPOSITION)) << c.name;
        const LONG xres = c.jpeg ? 200 : 300;
        EXPECT_EQ(std::vector<LONG>{xres}, Values(adapter, isis::TAG_XRESOLUTION)) << c.name;
        EXPECT_EQ(isis::TAG_COMPRESSION, adapter.puts.front().tag) << c.name << ": compression first";
    }
}

// Each barcode makes eight puts and the last-page side makes one more, so three barcodes give 25.
// When barcodes are on but the store has no result, the error comes back before a single put, so
// not even the last-page side is sent.
TEST(BackwardTags, BarcodeGroupsThenTheLastPageSide) {
    struct Case {
        const char* name;
        bool barcodeOn;
        bool withResult;
        int32_t xres;
        int expected;
        size_t puts;
    } cases[] = {
        {"three barcodes", true, true, 300, 0, 3 * 8 + 1},
        {"barcode off", false, true, 300, 0, 1},
        {"barcode on, no result in the store", true, false, 300, -4514, 0},
        {"150 dpi", true, true, 150, 0, 3 * 8 + 1},
    };
    for (const Case& c : cases) {
        ScanInfoDouble info;
        info.xres = info.yres = c.xres;
        info.values[orv::AV_BARCODE] = c.barcodeOn ? 1 : 0;
        BarcodeDouble barcodes;
        // The values follow the order of the tag group below: type, text, x, y, width, length,
        // orientation. The second code has an empty text and must still fill a whole group of
        // eight, or the tags after it would shift.
        barcodes.codes = {{4, "ABC", 1200, 2400, 600, 120, 1}, {8, "", 0, 0, 1, 1, 2}, {16, "Z9", -1200, 7, 13, 11, 1}};
        StoreDouble store;
        // In the case without a result the iterator still has a store, only one with nothing filed
        // under the barcode key. Barcodes and store are declared before the iterator, so they
        // outlive it.
        if (c.withResult) store.set_information(orv::INFO_BARCODE_RESULT, &barcodes);
        AdapterDouble adapter;
        CPageImgIterator iterator(&adapter, &info, &store);
        EXPECT_EQ(c.expected, iterator.backward_tags()) << c.name;
        // This has to be an ASSERT: the checks below index into the puts and call back(), which
        // need the expected number of entries.
        ASSERT_EQ(c.puts, adapter.puts.size()) << c.name;
        if (c.puts == 0) continue;
        EXPECT_EQ(isis::TAG_LASTPAGE_SIDE, adapter.puts.back().tag) << c.name;
        EXPECT_EQ(0, adapter.puts.back().value) << c.name;
        if (!c.barcodeOn) continue;
        // The eighth entry is the put that closes a group. Its tag is 0, so it is recognised by
        // its kind, which is checked on put 7.
        const WORD group[8] = {isis::TAG_BARDATA_TYPE,  isis::TAG_BARDATA_TEXT,   isis::TAG_BARDATA_XPOSITION,
                               isis::TAG_BARDATA_YPOSITION, isis::TAG_BARDATA_WIDTH, isis::TAG_BARDATA_LENGTH,
                               isis::TAG_BARDATA_ORIENTATION, 0};
        for (size_t i = 0; i < 24; ++i) EXPECT_EQ(group[i % 8], adapter.puts[i].tag) << c.name << " put " << i;
        EXPECT_EQ(orv::ORV_PUT_BARDATAREADY, adapter.puts[7].kind);
        EXPECT_EQ("ABC", adapter.puts[1].text);
        // x = 1200/1200 inch at the window's resolution; y at 300 dpi.
        EXPECT_EQ(c.xres, adapter.puts[2].value) << c.name;
        // The y position scales with the resolution as well: 2400/1200 inch is 600 at 300 dpi and
        // 300 at 150 dpi.
        EXPECT_EQ(2 * c.xres, adapter.puts[3].value) << c.name;
        // Put 18 is the x position of the third barcode: two groups of eight come before it, then
        // its type and text. Its -1200 gives -300 at 300 dpi and -150 at 150 dpi.
        EXPECT_EQ(-c.xres, adapter.puts[18].value) << c.name << ": negative positions truncate toward zero";
    }
}

// Pieces here do not run across bands. The first band's 4096 bytes leave as a short piece,
// although the second band could fill it up, and the second band's 10000 bytes are then cut into
// 8192 and 1808.
TEST(BandIterator, HandsOutEachBandInPiecesAndShowsThePageAsOneImage) {
    auto* bands = new orv::CEnumImage();
    bands->add(CountingImage(4096, 1, 1));
    bands->add(CountingImage(1000, 10, 2));
    ScanInfoDouble info;
    AdapterDouble adapter;
    CPieceImgIterator iterator(&adapter, &info, nullptr);
    iterator.set_images(bands);
    EXPECT_EQ(0, iterator.forward_tags());
    EXPECT_EQ(std::vector<LONG>{11}, Values(adapter, isis::TAG_IMAGELENGTH)) << "the lines of both bands";
    EXPECT_EQ(std::vector<LONG>{4096}, Values(adapter, isis::TAG_IMAGEWIDTH)) << "the first band's width";
    int reason = 0;
    EXPECT_EQ((std::vector<int32_t>{4096, 8192, 1808}), Pieces(iterator, &reason));
    EXPECT_EQ(isis::kEndOfZone, reason);
    // The iterator was built with a null store and gets no place to put one. The expected answer
    // is an error code.
    EXPECT_EQ(isis::kLibraryLoadFailed, iterator.get_store(nullptr));
}

// A spooled page's bands hold their lines only while referenced: the last
// piece of a band must stay readable after the iterator moved to the next.
TEST(BandIterator, ASpooledPagesBandsStayWhileTheirLastPieceIsOut) {
    // A line of 1 MiB makes the page 6 MiB, large enough to be split into bands. With small lines
    // the test might never cross a border between bands.
    constexpr int32_t kSync = 1 << 20, kLines = 6;  // bands of 4 and 2 lines
    orv::ImageInfo info;
    info.width = info.sync = kSync;
    info.length = kLines;
    info.xres = info.yres = 600;
    info.bpp = 8;
    orv::CSpooledPage* page = nullptr;
    ASSERT_EQ(S_OK, orv::CSpooledPage::create(info, &page));
    std::vector<uint8_t> lines(static_cast<size_t>(kSync) * kLines);
    // Adding the piece number to a pattern of period 7 makes neighbouring pieces differ, so a
    // piece that is repeated, skipped or swapped with the next shows in the final comparison.
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<uint8_t>(i / 8192 + i % 7);
    ASSERT_EQ(S_OK, page->write_lines(0, lines.data(), kLines));
    ASSERT_EQ(2, page->get_count());
    ScanInfoDouble scan;
    AdapterDouble adapter;
    CPieceImgIterator iterator(&adapter, &scan, nullptr);
    iterator.set_images(page);
    std::vector<uint8_t> delivered;
    while (iterator.has_next()) {
        std::unique_ptr<CImgPiece> piece(iterator.next());
        ASSERT_TRUE(piece);
        // The bytes are copied after next() has returned. If that call had already let go of the
        // band the piece points into, the copy would not match what was written.
        delivered.insert(delivered.end(), piece->get_data(), piece->get_data() + piece->get_size());
    }
    EXPECT_EQ(isis::kEndOfZone, iterator.reason_of_no_next());
    ASSERT_EQ(lines.size(), delivered.size());
    EXPECT_TRUE(lines == delivered) << "the page as it was spooled";
}

// The driver stage over a queue B that the test fills as the stage above would.
class DriverStage : public ::testing::Test {
protected:
    // Some tests call this again to get a new stage. The queue is emptied and the old stage
    // replaced, but m_adapter and m_info keep their contents, so puts from an earlier round are
    // still in the adapter.
    void SetUp() override {
        ASSERT_TRUE(m_queue.create_semaphores());
        m_driver = std::make_unique<CDriverProcess>(&m_queue, &m_adapter, &m_info);
    }
    // The switch lives in the user's registry and would outlast the process, so it is removed
    // after every test, including those that never set it.
    void TearDown() override { SetLowMemoryMode(false); }

    // 1, 2, the images (3), 5, 6, the store (15, kind 1), 8, 10.
    void PushPage(std::vector<orv::IOrvImage*> images, orv::IOrvInformationStore* store = nullptr) {
        // The whole page is pushed before the driver stage takes anything, on the same thread, and
        // a queue holds ten messages. Six are fixed, so four images fit without a store and three
        // with one; one more push would wait for ever.
        m_above.push_batch_start();
        m_above.push_image_start();
        for (orv::IOrvImage* image : images) m_above.push_img(image);
        m_above.push_image_end();
        m_above.push_information_start();
        if (store) {
            // push_ptr takes over a reference. The extra one goes to the message, and the caller
            // keeps its own.
            store->AddRef();
            m_above.push_ptr(kPointerInformationStore, store);
        }
        m_above.push_information_end();
        m_above.push_batch_end();
    }

    static void SetLowMemoryMode(bool on) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kUserSwitchesKey, 0, nullptr, 0, KEY_SET_VALUE,
                                                 nullptr, &key, nullptr));
        if (on) {
            DWORD one = 1;
            RegSetValueExA(key, kLowMemoryModeValue, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), sizeof(one));
        } else {
            // Deleting a value that is not there only returns an error, which is ignored, so
            // switching off twice does no harm.
            RegDeleteValueA(key, kLowMemoryModeValue);
        }
        RegCloseKey(key);
    }

    // Members are destroyed in reverse order. The driver stage stands last because it holds
    // pointers to the queue, the adapter and the scan info and must go before them.
    CMsgOrvQueue m_queue;
    COrvProcess m_above{nullptr, &m_queue};
    ScanInfoDouble m_info;
    AdapterDouble m_adapter;
    std::unique_ptr<CDriverProcess> m_driver;
};

TEST_F(DriverStage, TwoImagesMakeOnePageOfPieces) {
    // Two images of 10 lines of 3000 bytes: 60000 bytes.
    PushPage({CountingImage(3000, 10, 0), CountingImage(3000, 10, 0x30)});
    ASSERT_EQ(0, m_driver->forward_tags());
    EXPECT_EQ(std::vector<LONG>{20}, Values(m_adapter, isis::TAG_IMAGELENGTH));
    std::vector<uint8_t> page;
    std::vector<int32_t> sizes;
    while (m_driver->has_next()) {
        std::unique_ptr<CImgPiece> piece(m_driver->next());
        ASSERT_TRUE(piece);
        sizes.push_back(piece->get_size());
        page.insert(page.end(), piece->get_data(), piece->get_data() + piece->get_size());
    }
    // Unlike the band iterator, the stage fills pieces across images. The fourth piece covers
    // bytes 24576 to 32767 and so holds the end of the first image and the start of the second,
    // which begins at 30000. Seven full pieces make 57344 bytes, and 2656 remain.
    EXPECT_EQ((std::vector<int32_t>{8192, 8192, 8192, 8192, 8192, 8192, 8192, 2656}), sizes);
    ASSERT_EQ(60000u, page.size());
    EXPECT_EQ(0, page[0]);
    EXPECT_EQ(static_cast<uint8_t>(29999), page[29999]);
    EXPECT_EQ(0x30, page[30000]) << "the second image follows the first";
    EXPECT_EQ(isis::kEndOfZone, m_driver->reason_of_no_next());
    EXPECT_EQ(0, m_driver->backward_tags());
    EXPECT_EQ(std::vector<LONG>{0}, Values(m_adapter, isis::TAG_LASTPAGE_SIDE));
}

// An image whose lines cannot be had (a spooled band that cannot be read)
// ends the page with the memory code after the bytes before it.
TEST_F(DriverStage, AnImageWithoutItsLinesEndsThePage) {
    SizedImage missing(3000, 10, false);
    PushPage({CountingImage(3000, 10, 0), &missing});
    ASSERT_EQ(0, m_driver->forward_tags());
    size_t bytes = 0;
    // Declared outside the loop so that the check below can tell a null piece from a loop that
    // ended because has_next() said no; in that case the last good piece would still be here.
    std::unique_ptr<CImgPiece> piece;
    while (m_driver->has_next()) {
        piece.reset(m_driver->next());
        if (!piece) break;
        bytes += piece->get_size();
    }
    EXPECT_EQ(nullptr, piece) << "a piece that would have come from nowhere";
    // Three full pieces make 24576 bytes, so the 5424 bytes left of the first image must come out
    // before the null piece.
    EXPECT_EQ(30000u, bytes) << "the first image whole";
    EXPECT_EQ(isis::kOutOfMemory, m_driver->reason_of_no_next());
}

TEST_F(DriverStage, AJpegPageIsExactlyItsStream) {
    PushPage({new CompressedImageDouble(10000)});
    ASSERT_EQ(0, m_driver->forward_tags());
    EXPECT_EQ(std::vector<LONG>{6}, Values(m_adapter, isis::TAG_COMPRESSION));
    int reason = 0;
    EXPECT_EQ((std::vector<int32_t>{8192, 1808}), Pieces(*m_driver, &reason));
    EXPECT_EQ(isis::kEndOfZone, reason);
}

TEST_F(DriverStage, APageThatDoesNotCompleteEndsWithItsReason) {
    struct Case {
        const char* name;
        int32_t error;  // 0: a batch end without an image end
        int expected;
    } cases[] = {{"batch end before done", 0, isis::kNoPage}, {"an error in queue B", -4431, -4431}};
    for (const Case& c : cases) {
        // Each case needs an empty queue and a stage that has not yet failed.
        SetUp();
        m_above.push_batch_start();
        m_above.push_image_start();
        // The error is not the last message: an image and the batch end follow it. The stage must
        // still answer with the error's code and not with the kNoPage that a missing image end
        // gives on its own.
        if (c.error) m_above.push_error(c.error);
        m_above.push_img(CountingImage(100, 2, 0));
        m_above.push_batch_end();
        EXPECT_EQ(c.expected, m_driver->forward_tags()) << c.name;
    }
}

TEST_F(DriverStage, TheBarcodeTagsWaitForThePagesStore) {
    m_info.values[orv::AV_BARCODE] = 1;
    BarcodeDouble barcodes;
    barcodes.codes = {{4, "X", 1200, 1200, 12, 12, 1}};
    StoreDouble store;
    store.set_information(orv::INFO_BARCODE_RESULT, &barcodes);
    PushPage({CountingImage(100, 2, 0)}, &store);
    ASSERT_EQ(0, m_driver->forward_tags());
    int reason = 0;
    // The pieces are read to the end before the backward tags are asked for, which is the order in
    // which a page is delivered.
    Pieces(*m_driver, &reason);
    EXPECT_EQ(0, m_driver->backward_tags());
    EXPECT_EQ(std::vector<LONG>{300}, Values(m_adapter, isis::TAG_BARDATA_XPOSITION));
    EXPECT_EQ(isis::TAG_LASTPAGE_SIDE, m_adapter.puts.back().tag);
    orv::IOrvInformationStore* kept = nullptr;
    EXPECT_EQ(0, m_driver->get_store(&kept));
    EXPECT_EQ(&store, kept);
    // get_store hands out a reference of its own, which the caller gives back.
    if (kept) kept->Release();
    // The stage holds the store, which lives on this stack: it goes first.
    m_driver.reset();
}

// The table pins each condition by changing one at a time from 601 dpi colour: 600 dpi, gray or
// JPEG keeps the page in memory. Low-memory mode spools without any of them, even at 300 dpi gray.
TEST_F(DriverStage, LargeColourPagesUnderTheTwainBridgeAndLowMemoryModeAreSpooled) {
    HMODULE bridge = LoadLibraryA((ProgramFolder() + "twpix32.dll").c_str());
    ASSERT_NE(nullptr, bridge);
    struct Case {
        const char* name;
        bool bridge;
        int32_t xres, bpp, jpeg;
        bool lowMemory;
        bool spooled;
    } cases[] = {
        {"600 dpi colour", true, 600, 24, 0, false, false},
        {"601 dpi colour", true, 601, 24, 0, false, true},
        {"601 dpi gray", true, 601, 8, 0, false, false},
        {"601 dpi colour JPEG", true, 601, 24, 1, false, false},
        {"without the bridge", false, 1200, 24, 0, false, false},
        {"low-memory mode", false, 300, 8, 0, true, true},
    };
    for (const Case& c : cases) {
        // The bridge is freed at the first case that does not want it and is not loaded again, so
        // the cases that need it must stand first in the table.
        if (!c.bridge && bridge) {
            FreeLibrary(bridge);
            bridge = nullptr;
        }
        SetLowMemoryMode(c.lowMemory);
        SetUp();
        // The stage got a pointer to m_info when it was built, so these changes count only because
        // the list is chosen later, when the page is gathered. The image itself is the same small
        // gray one in every case.
        m_info.xres = c.xres;
        m_info.bpp = c.bpp;
        m_info.values[orv::AV_COMPRESSION_JPEG] = c.jpeg;
        PushPage({CountingImage(100, 3, 7)});
        ASSERT_EQ(0, m_driver->forward_tags()) << c.name;
        const bool spooled = dynamic_cast<CPieceImageListFor1200dpi*>(m_driver->piece_list()) != nullptr;
        EXPECT_EQ(c.spooled, spooled) << c.name;
        int reason = 0;
        EXPECT_EQ(std::vector<int32_t>{300}, Pieces(*m_driver, &reason)) << c.name;
    }
    if (bridge) FreeLibrary(bridge);
}

TEST_F(DriverStage, TheSpoolFileLiesInTheSmp272FolderUntilTheLastPiece) {
    const std::string folder = ProgramFolder() + "spool272";
    SetPfs("SMP272", "1");
    SetPfs("SMP272TempPath", folder.c_str());
    // The fixture has already built the stage, so this relies on the mode being read no earlier
    // than forward_tags().
    SetLowMemoryMode(true);
    PushPage({CountingImage(4000, 3, 0), CountingImage(4000, 2, 9)});
    ASSERT_EQ(0, m_driver->forward_tags());
    auto* list = dynamic_cast<CPieceImageListFor1200dpi*>(m_driver->piece_list());
    ASSERT_NE(nullptr, list);
    // Copied, because the path is still needed for the check after the file is gone.
    const std::string path = list->path();
    // A find result of 0 means that the path begins with the folder and the prefix, not merely
    // that it contains them.
    EXPECT_EQ(0u, path.find(folder + "\\big")) << path;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    std::vector<uint8_t> page;
    while (m_driver->has_next()) {
        std::unique_ptr<CImgPiece> piece(m_driver->next());
        ASSERT_TRUE(piece);
        page.insert(page.end(), piece->get_data(), piece->get_data() + piece->get_size());
    }
    ASSERT_EQ(20000u, page.size());
    // The first image takes 3 x 4000 bytes, so the second starts at offset 12000 with its seed 9.
    // Had the first image gone on counting, the byte would be 224.
    EXPECT_EQ(9, page[12000]) << "the second image follows the first in the file";
    // The read that finds nothing more deletes the file.
    int32_t room = 16;
    uint8_t rest[16];
    // room goes in as the space in the buffer and comes back as the number of bytes read.
    list->read_bytes(rest, &room);
    EXPECT_EQ(0, room);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    SetPfs("SMP272", nullptr);
    SetPfs("SMP272TempPath", nullptr);
}

BOOL FailingWrite(HANDLE, const void*, DWORD, DWORD* written) {
    *written = 0;
    // As with WriteFile, the cause of a failure is left for GetLastError.
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
BOOL EmptyRead(HANDLE, void*, DWORD, DWORD* read) {
    *read = 0;
    // Success with zero bytes is what ReadFile reports at the end of a file, so the caller cannot
    // rely on the return value alone.
    return TRUE;
}

// What a volume that fills during a write does: the write takes what fits,
// reports success with fewer bytes, and the next one fails.
BOOL WriteWhatFits(HANDLE file, const void* data, DWORD size, DWORD* written) {
    // Half of every request is taken, so 3000 bytes become 1500. A request for one byte takes
    // none, so a writer that keeps retrying the rest also ends in a write that makes no progress.
    return WriteFile(file, data, size / 2, written, nullptr);
}

TEST_F(DriverStage, ASpoolWriteCutShortFailsThePageAsAFullDiskAndTheFileGoesWithIt) {
    SetLowMemoryMode(true);
    BoxWatcher watcher;
    const SpoolFileCalls cutShort{WriteWhatFits, nullptr};
    // The hook is given the address of a local, so it is reset to nullptr before that local goes
    // out of scope.
    SetSpoolFileCalls(&cutShort);
    PushPage({CountingImage(3000, 10, 0), CountingImage(3000, 10, 0x30)});
    EXPECT_EQ(isis::kDiskFull, m_driver->forward_tags()) << "a page with lines missing is not whole";
    SetSpoolFileCalls(nullptr);
    auto* list = dynamic_cast<CPieceImageListFor1200dpi*>(m_driver->piece_list());
    ASSERT_NE(nullptr, list);
    const std::string path = list->path();
    // Without this an empty path would make the check for a deleted file pass, since no attributes
    // can be had for it either.
    ASSERT_FALSE(path.empty());
    m_driver.reset();  // the page ends
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
    ASSERT_EQ(1u, watcher.titles().size()) << "the disk-full error is shown";
    EXPECT_EQ(path, watcher.titles()[0]);
}

TEST_F(DriverStage, ASpoolFileThatCannotBeWrittenOrReadFailsThePage) {
    SetLowMemoryMode(true);
    BoxWatcher watcher;
    // A full disk: the page fails with -4509 instead of counting as whole.
    const SpoolFileCalls failingWrite{FailingWrite, nullptr};
    SetSpoolFileCalls(&failingWrite);
    PushPage({CountingImage(100, 3, 0)});
    EXPECT_EQ(isis::kDiskFull, m_driver->forward_tags());
    SetSpoolFileCalls(nullptr);
    // Nothing comes back while bytes remain: -4500 instead of empty pieces for ever.
    SetUp();
    PushPage({CountingImage(100, 3, 0)});
    ASSERT_EQ(0, m_driver->forward_tags());
    auto* list = dynamic_cast<CPieceImageListFor1200dpi*>(m_driver->piece_list());
    ASSERT_NE(nullptr, list);
    const SpoolFileCalls shortFile{nullptr, EmptyRead};
    // The read is replaced only after forward_tags() has succeeded, so the page counts as whole
    // with 300 bytes to come and the failure falls on the first piece.
    SetSpoolFileCalls(&shortFile);
    EXPECT_TRUE(m_driver->has_next());
    EXPECT_EQ(nullptr, m_driver->next());
    // The failed read must stick: has_next() was true before it and is false after it, which ends
    // a caller's loop.
    EXPECT_FALSE(m_driver->has_next());
    EXPECT_EQ(isis::kOutOfMemory, m_driver->reason_of_no_next());
    SetSpoolFileCalls(nullptr);
    // The failed read above adds no box of its own; the count covers both halves of the test.
    ASSERT_EQ(1u, watcher.titles().size()) << "the write error is shown once";
    EXPECT_NE(std::string::npos, watcher.titles()[0].find("big")) << "titled with the file's path";
}

}  // namespace
