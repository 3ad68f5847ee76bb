/*
 * Hands out one in-memory page image in pieces that point into the image's own data. set_image
 * comes first and fixes position and size, forward_tags writes the image's tags, next moves along
 * until nothing is left, and reason_of_no_next lets the image go. Pieces must not be used after
 * that last call.
 */
#include "PageImgIterator.h"

#include <algorithm>
#include <new>

#include "InfoLog.h"
#include "PageImageFacade.h"
#include "TagWriters.h"
#include "orv/IsisErrors.h"

using orv::LogTrace;

namespace glassbed {

CPageImgPiece* TakePiece(uint8_t** position, int32_t* left) {
    // An image of 20000 bytes goes out as 8192, 8192 and 3616.
    const int32_t size = std::min(*left, kPieceBytes);
    auto* piece = new (std::nothrow) CPageImgPiece(*position, size);
    // Position and rest move only after the allocation succeeded, so a failed call skips no bytes.
    if (piece == nullptr) return nullptr;
    *position += size;
    *left -= size;
    return piece;
}

CPageImgIterator::CPageImgIterator(IUnknown* driver, orv::IOrvAlmanac* scanInformation,
                                   orv::IOrvInformationStore* store)
    : m_driver(ComRef<IUnknown>::share(driver)),
      m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)),
      m_store(ComRef<orv::IOrvInformationStore>::share(store)) {}

void CPageImgIterator::set_image(orv::IOrvImage* image) {
    if (image == nullptr) return;
    m_image.reset(image);
    // -1 marks a page too large to count: has_next is then false and forward_tags fails.
    m_left = ImageByteCount(image);
    m_position = image->get_data();
}

int CPageImgIterator::forward_tags() {
    LogTrace("CPageImgIterator::forward_tags() start");
    if (m_left < 0) return orv::isis::kOutOfMemory;  // more than can be handed out
    WriteForwardTags(m_driver.get(), m_psinfo.get(), m_image.get());
    LogTrace("CPageImgIterator::forward_tags() end");
    return 0;
}

int CPageImgIterator::reason_of_no_next() {
    m_image.reset();
    m_position = nullptr;
    m_left = 0;
    return orv::isis::kEndOfZone;
}

int CPageImgIterator::backward_tags() {
    LogTrace("CPageImgIterator::backward_tags() start");
    const int result = WriteBackwardTags(m_psinfo.get(), m_driver.get(), m_store.get());
    if (result != 0) return result;
    LogTrace("CPageImgIterator::backward_tags() end");
    return 0;
}

}  // namespace glassbed
