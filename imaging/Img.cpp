/*
 * Keeps a page image's life, size and pixels in step: reference counting ends in the concrete
 * kind's destroy(), and new images come from create_image, fed by describe() or blank_like().
 * Trimming, cutting and keeping lines change the image itself, while equalize_resolution() hands
 * back a separate one. The pixel work is done in pixels:: functions on a Raster, a by-value
 * picture of the data pointer, width, length and sync.
 */
#include "Img.h"

#include <algorithm>
#include <cstdint>

#include "ComAnswer.h"
#include "ImageFactory.h"

namespace orv {

HRESULT STDMETHODCALLTYPE CImg::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvImage});
}

ULONG STDMETHODCALLTYPE CImg::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CImg::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    // The counter's own result decides, not a second read of m_refs, so just one caller sees zero
    // and destroys the image. The destructor is neither public nor virtual, hence the virtual
    // destroy().
    if (refs > 0) return refs;
    destroy();
    return 0;
}

CImg::~CImg() {
    if (m_ownsBuffer && m_data) {
        if (m_source) {
            m_source->Release();
            // Cleared so that the last line of the destructor does not release the source a second
            // time; that line serves images that hold a source without owning a buffer.
            m_source = nullptr;
        } else {
            m_buffer.free();
        }
    }
    m_data = nullptr;
    m_buffer.free();
    if (m_source) m_source->Release();
}

ImageInfo CImg::describe() const {
    return {m_data, m_width, m_length, m_sync, m_xres, m_yres, m_bpp, color_layout()};
}

CImg* CImg::copy() const { return create_image(describe()); }

CImg* CImg::blank_like(int32_t bpp, int32_t width, int32_t length) const {
    return create_image({nullptr, width, length, 0, m_xres, m_yres, bpp, 0});
}

// Shrinks the axis with the higher resolution by picking nearest lower pixels. With xres 200, yres
// 100 and width 1000 the result is 500 wide at 100 by 100, and its pixel x = 499 comes from 998.
// Products are taken in 64 bits, since width times resolution can pass 32.
CImg* CImg::equalize_resolution() {
    if (m_xres == m_yres) return copy();
    const bool vertical = m_yres > m_xres;
    const int32_t high = std::max(m_xres, m_yres);
    const int32_t low = std::min(m_xres, m_yres);
    ImageInfo info = describe();
    if (vertical) {
        info.length = static_cast<int32_t>(static_cast<int64_t>(m_length) * low / high);
        info.yres = low;
    } else {
        info.width = static_cast<int32_t>(static_cast<int64_t>(m_width) * low / high);
        info.xres = low;
    }
    CImg* result = create_image(info);
    if (!result) return nullptr;
    for (int32_t y = 0; y < info.length; ++y) {
        for (int32_t x = 0; x < info.width; ++x) {
            const int32_t sx = vertical ? x : static_cast<int32_t>(static_cast<int64_t>(x) * high / low);
            const int32_t sy = vertical ? static_cast<int32_t>(static_cast<int64_t>(y) * high / low) : y;
            result->set_pixel(x, y, get_pixel(sx, sy));
        }
    }
    return result;
}

int32_t CImg::get_content_area(int32_t* scratch, int32_t* points) {
    constexpr int32_t kContentThreshold = 128;  // darker than mid gray counts as content
    pixels::ContentArea(m_width, m_length, scratch, points,
                        [this](int32_t x, int32_t y) { return is_dark(x, y, kContentThreshold) != 0; });
    return 0;
}

void CImg::invert() { pixels::Invert(raster()); }

void CImg::append(CImg*) {}

void CImg::append_converted(CImg* converted) {
    if (!converted) return;
    const int32_t copied = pixels::AppendLines(raster(), m_appendedLines, converted->raster());
    // Moves by the lines really copied, whereas the line count below takes the full length.
    m_appendCursor += static_cast<intptr_t>(copied) * m_sync;
    // The whole length counts, fitted or not: a later append then finds no room.
    const int64_t counted = static_cast<int64_t>(m_appendedLines) + converted->m_length;
    m_appendedLines = static_cast<int32_t>(std::min<int64_t>(counted, INT32_MAX));
    converted->Release();
}

void CImg::trim(int32_t x, int32_t y, int32_t width, int32_t length, int32_t compact) {
    pixels::Raster r = raster();
    pixels::TrimBytes(r, x, y, width, length, m_bpp / 8, compact != 0);
    // TrimBytes changed only the local Raster, so the new shape must be copied back or the members
    // would describe the old layout.
    m_width = r.width;
    m_length = r.length;
    m_sync = r.sync;
}

#ifndef ORV_TOOL_IMAGES
void CImg::pack_lines(int32_t) {}
#endif

void CImg::cut(int32_t x, int32_t y, int32_t width, int32_t length) {
    if (m_bpp != 1) {
        trim(x, y, width, length, 1);
        return;
    }
    pixels::Raster r = raster();
    pixels::CutBits(r, x, y, width, length);
    m_width = r.width;
    m_length = r.length;
    m_sync = r.sync;
}

void CImg::keep_lines(int32_t lines) {
    // A negative count, or one not below the present length, changes nothing.
    if (lines >= 0 && lines < m_length) m_length = lines;
}

}  // namespace orv
