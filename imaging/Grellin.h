// The table binariser: a gray page into a new 1-bit page through
// Grellin_Ex.dll's Table_Bina_Ex, which wants lines of a multiple of 4 bytes
// and answers 1 = white.
#pragma once

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CGrellin final : public COrvIPModule {
public:
    CGrellin() : COrvIPModule("CGrellin") {}

    // Never fails: without the library every page fails with -4433.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    // The library's level for a user level 1..255: 50 (fewer black) to -50.
    static int32_t LibraryLevel(int32_t level);
    int32_t level() const { return m_level; }

private:
    StepLibrary<CGrellinDll> m_dll;
    int32_t m_level = 1;
};

}  // namespace orv
