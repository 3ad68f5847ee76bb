// Doubles of what a flatbed page's stages and iterators are given: scan
// information with settable geometry and values, an information store, a
// barcode result, and a compressed (JPEG-like) image.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ImgIterator.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvBarcodeResult.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace glassbedtest {

// Reference counted, but owned by the test (never deleted by a Release).
template <typename Interface>
class TestOwned : public Interface {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_ref); }
    // Reaching zero deletes nothing, so a double can live on the stack or as a member and still be
    // inspected after the code under test has let go of it.
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&m_ref); }
    LONG references() const { return m_ref; }

private:
    // Starts at 1 for the test's own reference. Code that balances its AddRef and Release calls
    // brings references() back to 1; a higher number means something still holds the double.
    volatile LONG m_ref = 1;
};

// Both sides answer the same window; sizes in pixels at the window's resolution.
class ScanInfoDouble final : public TestOwned<orv::IOrvAlmanac> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    int STDMETHODCALLTYPE Init(orv::IOrvSDKDriverC*) override { return 0; }
    int STDMETHODCALLTYPE Uninit() override { return 0; }
    int STDMETHODCALLTYPE select_window(int32_t n) override {
        // Records each window number in call order, so a test can check which sides were selected
        // and when. The selection doesn't change the other answers.
        selected.push_back(n);
        return 0;
    }
    int32_t STDMETHODCALLTYPE get_xres(int32_t) override { return xres; }
    int32_t STDMETHODCALLTYPE get_yres(int32_t) override { return yres; }
    // A nonzero mud asks for the measure in almanac units, zero for plain pixels. Horizontal
    // measures convert with xres and vertical ones with yres, so unequal resolutions are handled
    // separately.
    int32_t STDMETHODCALLTYPE get_left(int32_t, uint8_t mud) override { return Length(left, xres, mud); }
    int32_t STDMETHODCALLTYPE get_top(int32_t, uint8_t mud) override { return Length(top, yres, mud); }
    int32_t STDMETHODCALLTYPE get_width(int32_t, uint8_t mud) override { return Length(width, xres, mud); }
    int32_t STDMETHODCALLTYPE get_length(int32_t, uint8_t mud) override { return Length(length, yres, mud); }
    // Samples and bits are derived from bpp so the three agree: 24 gives 3 samples of 8 bits, 8
    // gives 1 of 8, and 1 gives 1 of 1. Other depths would not multiply out.
    int32_t STDMETHODCALLTYPE get_spp(int32_t) override { return bpp == 24 ? 3 : 1; }
    int32_t STDMETHODCALLTYPE get_bps(int32_t) override { return bpp == 1 ? 1 : 8; }
    int32_t STDMETHODCALLTYPE get_bpp(int32_t) override { return bpp; }
    int32_t STDMETHODCALLTYPE get_brightness(int32_t) override { return 128; }
    int32_t STDMETHODCALLTYPE get_contrast(int32_t) override { return 128; }
    int32_t STDMETHODCALLTYPE get_unit() override { return orv::kAlmanacUnit; }
    int32_t STDMETHODCALLTYPE get_value(int32_t, int32_t key) override {
        auto it = values.find(key);
        // A key the test didn't set reads as 0, the same as one set to 0.
        return it == values.end() ? 0 : it->second;
    }
    const uint8_t* STDMETHODCALLTYPE get_string(int32_t, int32_t) override { return nullptr; }

    // Tests change these fields directly, and the next call answers with the new numbers.
    int32_t width = 320, length = 240, left = 0, top = 0;  // pixels
    int32_t xres = 300, yres = 300, bpp = 24;
    std::map<int32_t, int32_t> values;
    std::vector<int32_t> selected;

private:
    static int32_t Length(int32_t pixels, int32_t dpi, uint8_t mud) {
        // Multiplies before dividing to keep the fraction; the quotient is cut toward zero. If the
        // unit were 1200, 320 pixels at 300 dpi would give 320 * 1200 / 300 = 1280. The resolution
        // must not be zero, and the product must fit in 32 bits.
        return mud ? pixels * orv::kAlmanacUnit / dpi : pixels;
    }
};

// Keeps objects by number, as the stages' shared store does for them. An object put in stays alive
// at least until it is replaced or the store is destroyed, and a successful get hands out a
// reference the caller must release.
class StoreDouble final : public TestOwned<orv::IOrvInformationStore> {
public:
    ~StoreDouble();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    int STDMETHODCALLTYPE get_information(int32_t key, IUnknown** out) override;
    int STDMETHODCALLTYPE set_information(int32_t key, IUnknown* object) override;
    int STDMETHODCALLTYPE Reserved5(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved6(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved7(LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE Reserved8(LONG, LONG) override { return -4433; }

    // Each non-null pointer here stands for one reference, which the destructor releases. A test
    // that writes to the map directly must add that reference itself.
    std::map<int32_t, IUnknown*> entries;
};

// One entry of the result below; its position and size are in the unit that get_unit reports, not
// in pixels.
struct Barcode {
    int32_t type;
    std::string text;
    int32_t x, y, width, height, orientation;
};

// Answers from the codes list by index. The getters don't check the index, so callers must stay
// between 0 and get_count() - 1.
class BarcodeDouble final : public TestOwned<orv::IOrvBarcodeResult> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    int32_t STDMETHODCALLTYPE get_count() override { return static_cast<int32_t>(codes.size()); }
    int32_t STDMETHODCALLTYPE get_type(int32_t i) override { return codes[i].type; }
    // The pointer belongs to the entry's string and is good only while that entry is neither
    // changed nor moved, so codes should be complete before the result is handed over.
    const char* STDMETHODCALLTYPE get_text(int32_t i) override { return codes[i].text.c_str(); }
    int32_t STDMETHODCALLTYPE get_xpos(int32_t i) override { return codes[i].x; }
    int32_t STDMETHODCALLTYPE get_ypos(int32_t i) override { return codes[i].y; }
    int32_t STDMETHODCALLTYPE get_width(int32_t i) override { return codes[i].width; }
    int32_t STDMETHODCALLTYPE get_height(int32_t i) override { return codes[i].height; }
    int32_t STDMETHODCALLTYPE get_orientation(int32_t i) override { return codes[i].orientation; }
    int32_t STDMETHODCALLTYPE get_unit() override { return orv::kAlmanacUnit; }

    std::vector<Barcode> codes;
};

// An uncompressed image that states its size; its bytes (at most 64) are a
// buffer of its own, never read past them. Without lines it has no data (a
// band whose lines cannot be had).
class SizedImage final : public TestOwned<orv::IOrvImage> {
public:
    // At one 8-bit sample per pixel a line has as many bytes as pixels, so sync also serves as the
    // width. An image of (4, 2) therefore states 4 pixels by 2 lines, 8 bytes in all.
    SizedImage(int32_t sync, int32_t length, bool withLines = true)
        : m_sync(sync), m_length(length), m_withLines(withLines) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    // Without lines only the data is missing; width, length and sync are still reported, so a
    // caller has to test the pointer rather than the size.
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_withLines ? m_bytes : nullptr; }
    int32_t STDMETHODCALLTYPE get_width() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_length; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_spp() override { return 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return 8; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

private:
    int32_t m_sync, m_length;
    bool m_withLines;
    // The stated size may be far larger than this buffer, which lets a test describe a big page
    // cheaply as long as the bytes themselves aren't read past 64.
    uint8_t m_bytes[64] = {};
};

// Reads a page through its iterator to the end (asserting the forward tags
// and the normal end); the bytes handed out.
size_t ReadThrough(glassbed::CImgIterator& page);

// A compressed stream of `size` bytes standing for a colour page.
class CompressedImageDouble final : public TestOwned<orv::IOrvImage2> {
public:
    // Every byte has the same filler value, so the stream can be counted and passed on but not
    // decoded as a picture.
    explicit CompressedImageDouble(int32_t size) : m_data(size, 0x5A) {}
    // Answers for both the plain image interface and the extended one, which is where
    // is_compressed and get_data_size are found.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_data.data(); }
    int32_t STDMETHODCALLTYPE get_width() override { return 100; }
    int32_t STDMETHODCALLTYPE get_length() override { return 80; }
    // 100 pixels of 24 bits make 300 bytes a line. Over 80 lines that is 24000 bytes unpacked, a
    // figure unrelated to the stream's own length.
    int32_t STDMETHODCALLTYPE get_sync() override { return 300; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 200; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 200; }
    int32_t STDMETHODCALLTYPE get_spp() override { return 3; }
    int32_t STDMETHODCALLTYPE get_bps() override { return 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return 24; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }
    int32_t STDMETHODCALLTYPE is_compressed() override { return 1; }
    // This is the real number of bytes behind get_data(); sync times length doesn't apply to
    // compressed data.
    int32_t STDMETHODCALLTYPE get_data_size() override { return static_cast<int32_t>(m_data.size()); }

private:
    std::vector<uint8_t> m_data;
};

}  // namespace glassbedtest
