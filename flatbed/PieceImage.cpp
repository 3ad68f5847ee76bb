/*
 * Presents a list of bands as one page: CPieceImage adds up the lines for the forward tags, while
 * CPieceImgIterator walks the bands and cuts them into pieces with TakePiece. The iterator keeps
 * two bands referenced, the current one and the one just left, because a piece carries only a
 * pointer into its band.
 */
#include "PieceImage.h"

#include <new>

#include "TagWriters.h"

namespace glassbed {

CPieceImage::CPieceImage(orv::IOrvEnumImage* bands) {
    const int32_t count = bands ? bands->get_count() : 0;
    for (int32_t i = 0; i < count; ++i) {
        ComRef<orv::IOrvImage> band;
        // A band that cannot be had is left out of the line count; if it is the first, the
        // properties stay 0.
        if (FAILED(bands->get_image(i, band.put())) || !band) continue;
        if (i == 0) m_props = CaptureProperties(band.get());
        m_total_lines += band->get_length();
    }
}

CPieceImgIterator::CPieceImgIterator(IUnknown* driver, orv::IOrvAlmanac* scanInformation,
                                     orv::IOrvInformationStore* store)
    : m_driver(ComRef<IUnknown>::share(driver)),
      m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)),
      m_store(ComRef<orv::IOrvInformationStore>::share(store)) {}

CPieceImgIterator::~CPieceImgIterator() {
    // m_image is a plain pointer, so the reference from its construction is given back by hand,
    // here and in set_images.
    if (m_image) m_image->Release();
}

void CPieceImgIterator::set_images(orv::IOrvEnumImage* bands) {
    m_bands.reset(bands);
    if (m_image) m_image->Release();
    m_image = new (std::nothrow) CPieceImage(bands);
    m_index = 0;
    // The answer can be dropped: a failed selection leaves m_position null, and next then returns
    // null.
    select_band(0);
}

bool CPieceImgIterator::select_band(int32_t index) {
    // Hands the reference over without releasing it, before m_band is filled anew.
    m_left_band.reset(m_band.release());
    m_position = nullptr;
    m_left = 0;
    if (!m_bands || index >= m_bands->get_count()) return false;
    if (FAILED(m_bands->get_image(index, m_band.put())) || !m_band) return false;
    m_position = m_band->get_data();
    m_left = m_position ? ImageByteCount(m_band.get()) : 0;
    return m_position != nullptr;
}

int CPieceImgIterator::forward_tags() { return WriteForwardTags(m_driver.get(), m_psinfo.get(), m_image); }

// Counts bands, not bytes: a band that cannot be read still answers true, so the page ends with a
// null piece and not as a normal end.
BOOL CPieceImgIterator::has_next() { return m_bands && m_index < m_bands->get_count(); }

CImgPiece* CPieceImgIterator::next() {
    // A band whose lines cannot be had ends the page (ScanReadData: -4500).
    if (m_position == nullptr) return nullptr;
    CPageImgPiece* piece = TakePiece(&m_position, &m_left);
    if (piece == nullptr) return nullptr;
    // The piece points into the band just left; the list still holds it.
    if (m_left <= 0) {
        ++m_index;
        if (m_index < m_bands->get_count()) select_band(m_index);
    }
    return piece;
}

}  // namespace glassbed
