/*
 * Runs one edge pass over a page that arrives in bands. The first band starts the pass, later ones
 * continue it in place, and execute_end finishes it. The library may give back fewer lines than
 * the first band had; m_held remembers how many, and the last image is made taller by that number.
 */
#include "OrvEdgeBlock.h"

#include <algorithm>

#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "orv/IsisErrors.h"

namespace orv {

// A page cut short leaves the library's pass open: end it.
int COrvEdgeBlock::UnInit() {
    // Only a pass still in progress has something to release.
    if (m_ip && m_params.in_progress != 0 && m_ip->ReleaseEdgeFuncHandle) m_ip->ReleaseEdgeFuncHandle(&m_params);
    m_held = IPImageDesc{};
    return 0;
}

int COrvEdgeBlock::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    if (m_params.in_progress == 0) return first_band(in, out);
    IPImageDesc dest = DescribeImage(in);
    const IPImageDesc source = dest;
    log_error(m_ip->EdgeFuncContEx ? m_ip->EdgeFuncContEx(&dest, &source, &m_params) : -1);
    return 0;
}

// The library's count of lines given is taken within 0..band length; the
// rest of the band is held (also when it gave none).
int COrvEdgeBlock::first_band(IOrvImage*& in, IOrvImage** out) {
    set_up_for(in);
    IPImageDesc dest = DescribeImage(in);
    const IPImageDesc source = dest;
    log_error(m_ip->EdgeFuncStartEx ? m_ip->EdgeFuncStartEx(&dest, &source, &m_params) : -1);
    // If the library gives 90 lines of a 100-line band, 90 go out now and 10 are held.
    const int32_t given = std::clamp(dest.length, 0, source.length);
    m_held = source;
    // Only the shape and the line count are kept. The band may be released before the end, so its
    // pointer must not be.
    m_held.data = nullptr;
    m_held.data_size = 0;
    m_held.length = source.length - given;
    // Nothing can go out yet, so the band is consumed and both pointers are cleared.
    if (given == 0) {
        in->Release();
        in = nullptr;
        *out = nullptr;
        return 0;
    }
    CImg* view = create_image_view(in);
    if (!view) return isis::kOutOfMemory;
    view->keep_lines(given);
    *out = view;
    return 0;
}

IOrvImage* COrvEdgeBlock::finish(IPImageDesc destShape, const IPImageDesc& source) {
    CImg* image = ImageForDescriptor(destShape);
    if (!image) return nullptr;
    IPImageDesc dest = DescribeImage(image);
    const int32_t allocated = dest.length;
    log_error(m_ip->EdgeFuncFinishEx ? m_ip->EdgeFuncFinishEx(&dest, &source, &m_params) : -1);
    // The library reports the lines it produced through dest.length; the clamp keeps that within
    // the buffer made above.
    image->keep_lines(std::clamp(dest.length, 0, allocated));
    return image;
}

int COrvEdgeBlock::execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (m_held.length <= 0) return 0;
    IOrvImage* image = nullptr;
    if (in) {
        const IPImageDesc source = DescribeImage(in);
        IPImageDesc shape = source;
        // With 10 lines held and a last band of 50, the final image gets room for 60.
        shape.length += m_held.length;
        image = finish(shape, source);
    } else {
        // No last band came, so the image consists of the held lines alone, in the first band's
        // shape.
        image = finish(m_held, DescribeImage(nullptr));
    }
    // Cleared even on failure, so a second call passes its input through.
    m_held.length = 0;
    if (!image) return isis::kOutOfMemory;
    *out = image;
    return 0;
}

}  // namespace orv
