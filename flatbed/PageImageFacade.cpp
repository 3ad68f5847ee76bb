/*
 * Reads the properties and byte counts of images, which the iterators and page lists use to
 * describe a page and to size its pieces. A compressed image counts by its stream size, any other
 * by line bytes times lines, and a product that does not fit 32 bits becomes -1 for callers to
 * test. The facade's QueryInterface is here too.
 */
#include "PageImageFacade.h"

#include <cstdint>

#include "ComAnswer.h"
#include "ComRef.h"
#include "InfoLog.h"
#include "PieceImageList.h"

using orv::LogError;

namespace glassbed {

PageProperties CaptureProperties(orv::IOrvImage* image) {
    PageProperties p;
    if (image == nullptr) return p;
    p.width = image->get_width();
    p.sync = image->get_sync();
    p.xres = image->get_xres();
    p.yres = image->get_yres();
    p.spp = image->get_spp();
    p.bps = image->get_bps();
    p.bpp = image->get_bpp();
    p.plane_sequential = image->is_plane_sequential();
    p.reserved = image->get_reserved();
    auto image2 = ComRef<orv::IOrvImage2>::query(image, orv::IID_IOrvImage2);
    if (image2) {
        p.compressed = image2->is_compressed();
        p.data_size = image2->get_data_size();
    }
    return p;
}

bool CompressedSize(orv::IOrvImage* image, int32_t* size) {
    auto image2 = ComRef<orv::IOrvImage2>::query(image, orv::IID_IOrvImage2);
    // On false *size keeps the value it had.
    if (!image2 || image2->is_compressed() == 0) return false;
    *size = image2->get_data_size();
    return true;
}

int32_t DeliverableSize(int64_t size) {
    if (size < 0 || size > INT32_MAX) {
        LogError("a page of %lld bytes cannot be handed out", static_cast<long long>(size));
        return -1;
    }
    return static_cast<int32_t>(size);
}

int32_t ImageByteCount(orv::IOrvImage* image) {
    int32_t size = 0;
    if (CompressedSize(image, &size)) return size;
    // Multiplied in 64 bits: 40000 line bytes x 60000 lines is 2400000000, above 2147483647, so
    // the answer is -1 and not a wrapped number.
    return DeliverableSize(static_cast<int64_t>(image->get_sync()) * image->get_length());
}

template <typename Interface>
HRESULT CPageImageFacade<Interface>::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvImage, orv::IID_IOrvImage2});
}

// QueryInterface has its body in this file, so a facade over a further interface needs its own
// line here to link.
template class CPageImageFacade<orv::IOrvImage2>;
template class CPageImageFacade<IPieceImageList>;

}  // namespace glassbed
