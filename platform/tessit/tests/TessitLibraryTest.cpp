// Tessit.dll as the hole-removal step finds it: in the product folder beside
// Retouch.dll, one entry by its plain name, standard call.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orv/TessitApi.h"

namespace {

namespace api = orv::tessit;

constexpr const char* kInstalledTessit = "C:\\Program Files\\Norvi Electronics\\PLT470\\Tessit.dll";

class TessitLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryA(kInstalledTessit);
        ASSERT_NE(nullptr, m_module) << "error " << GetLastError();
        m_delete = reinterpret_cast<api::DeleteHoleFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, api::kDeleteHoleName)));
        ASSERT_NE(nullptr, m_delete);
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    api::DeleteHoleFn m_delete = nullptr;
};

// A 1-bit page at 200 dpi (a hole is 40 to 63 pixels across) with a 6 mm hole
// in its left margin, records filled as the step fills them.
TEST_F(TessitLibrary, FillsAHoleThroughItsEntry) {
    const int32_t width = 200, length = 160, sync = 28;
    std::vector<uint8_t> page(size_t(sync) * length, 0);
    for (int32_t y = 0; y < length; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (std::hypot(x + 0.5 - 40, y + 0.5 - 80) <= 23.5) page[size_t(y) * sync + x / 8] |= 0x80 >> (x % 8);
    api::HoleImageRecord record{page.data(), width, length, sync, sync * length, 200, 1, {0, 0, 0}, 0};
    api::DeleteHoleParams params{api::kDeleteHoleParamsSize, api::kDefaultSlice, 0};
    EXPECT_EQ(1, m_delete(&record, 0, &params));
    EXPECT_EQ(std::vector<uint8_t>(page.size(), 0), page) << "the hole is white paper now";
}

TEST_F(TessitLibrary, RefusesABadRecord) {
    std::vector<uint8_t> page(16, 0);
    api::HoleImageRecord record{page.data(), 8, 2, 8, 16, 200, 12, {0, 0, 0}, 0};
    api::DeleteHoleParams params{api::kDeleteHoleParamsSize, api::kDefaultSlice, 0};
    EXPECT_EQ(api::kErrDepth, m_delete(&record, 0, &params));
    EXPECT_EQ(api::kErrNullArgument, m_delete(nullptr, 0, &params));
    record.bpp = 8;
    params.size = 16;
    EXPECT_EQ(api::kErrRecordSize, m_delete(&record, 0, &params));
}

}  // namespace
