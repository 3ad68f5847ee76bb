/*
 * Turns 8- and 24-bit images in place; null and other depths pass unchanged.
 */
#include "UpDown.h"

#include "OrvRotate.h"

namespace orv {

int CUpDown::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (in && (in->get_bpp() == 8 || in->get_bpp() == 24)) return Rotate180(in);
    return 0;
}

}  // namespace orv
