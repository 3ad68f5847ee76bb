// Colour correction of a colour output with a 3 x 3 integer matrix from
// PFS.ini ("SRGB00" .. "SRGB22"), in place.
#pragma once

#include <cstdint>

#include "OrvIPModule.h"

namespace orv {

class CSRGB final : public COrvIPModule {
public:
    CSRGB() : COrvIPModule("CSRGB") {}
    ~CSRGB() override { delete[] m_matrix; }

    // Reads the matrix only when it has none.
    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    const int32_t* matrix() const { return m_matrix; }

private:
    int32_t* m_matrix = nullptr;
};

}  // namespace orv
