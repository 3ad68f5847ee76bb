// One barcode found on a page, as the barcode result holds it and as the pipe
// to the out-of-process host carries it: positions and sizes in the result's
// unit (1/1200 inch), the pass that found it, and its text.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct BarcodeRecord {
    int32_t type = 0;
    int32_t xpos = 0;
    int32_t ypos = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t orientation = 0;
    std::string text;
};

}  // namespace orv
