/*
 * Applies a 3 x 3 matrix to the pixels of 24-bit pages in place. Init reads the nine factors from
 * PFS.ini into memory the object owns, execute uses them, and UnInit frees them.
 */
#include "SRGB.h"

#include <new>

#include "ColourRules.h"
#include "InfoLog.h"
#include "PfsConfig.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

// Row by row, in the order of the matrix: index 5 is "SRGB12", 1 x 3 + 2.
constexpr const char* kKeys[9] = {"SRGB00", "SRGB01", "SRGB02", "SRGB10", "SRGB11",
                                  "SRGB12", "SRGB20", "SRGB21", "SRGB22"};

}  // namespace

int CSRGB::Init(IOrvAlmanac*) {
    // Changed keys take effect after UnInit and a new Init.
    if (m_matrix) return 0;
    m_matrix = new (std::nothrow) int32_t[9];
    if (!m_matrix) return isis::kOutOfMemory;
    for (int i = 0; i < 9; ++i) m_matrix[i] = ReadPfsInt("PFS", kKeys[i], colour::kDefaultSrgbMatrix[i]);
    return 0;
}

int CSRGB::UnInit() {
    delete[] m_matrix;
    // Null lets the destructor or another UnInit run after this, and makes execute pass pages
    // through.
    m_matrix = nullptr;
    return 0;
}

int CSRGB::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("CSRGB::execute() start");
    *out = in;
    if (!in || !m_matrix) {
        LogTrace("CSRGB::execute() end(1)");
        return 0;
    }
    const int32_t* matrix = m_matrix;
    // Pages of other depths go on unchanged.
    if (in->get_bpp() == 24)
        colour::ForEachPixel({in->get_data(), in->get_width(), in->get_length(), in->get_sync()},
                             [matrix](uint8_t* p) { colour::MatrixPixel(matrix, p); });
    LogTrace("CSRGB::execute() end(2)");
    return 0;
}

}  // namespace orv
