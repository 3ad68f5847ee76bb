#include "ColorToGray.h"

#include <new>

#include "ColourRules.h"
#include "OrvImage2.h"
#include "orv/IsisErrors.h"

namespace orv {

int CColorToGray::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in || in->get_bpp() != 24) return 0;
    // The view first: without it the page must stay colour.
    COrvImage2* view = new (std::nothrow) COrvImage2(in, in->get_width(), 8);
    if (!view) return isis::kOutOfMemory;
    colour::ColourToGrayInPlace({in->get_data(), in->get_width(), in->get_length(), in->get_sync()});
    *out = view;
    return 0;
}

}  // namespace orv
