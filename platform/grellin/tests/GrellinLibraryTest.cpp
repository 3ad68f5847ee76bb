// Grellin_Ex.dll as the table binariser finds it: by its bare name through
// the shared library search in the installed image, one entry by its plain
// name, standard call.
#include <gtest/gtest.h>

#include <vector>

#include "SharedLibrary.h"
#include "orv/GrellinApi.h"

namespace {

namespace api = orv::grellin;

class GrellinLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = orv::LoadSharedLibrary(api::kLibraryName);
        ASSERT_NE(nullptr, m_module) << "error " << GetLastError();
        m_bina = reinterpret_cast<api::TableBinaExFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, api::kTableBinaName)));
        ASSERT_NE(nullptr, m_bina);
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    api::TableBinaExFn m_bina = nullptr;
};

// A 12 x 2 page of paper at 200 with a dark pixel at 10,1, destination sync 4
// as the binariser rounds it: 1 = white, the padding white.
TEST_F(GrellinLibrary, BinarisesThroughItsEntry) {
    std::vector<uint8_t> source(12 * 2, 200);
    source[12 + 10] = 10;
    std::vector<uint8_t> out(4 * 2, 0);
    ASSERT_EQ(api::kOk, m_bina(source.data(), 12, 2, 0, 0, 12, 2, out.data(), 8, 4, 0));
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF, 0xFF, 0xFF};
    EXPECT_EQ(expected, out);
}

TEST_F(GrellinLibrary, RefusesASmallDestinationOrSync) {
    std::vector<uint8_t> source(12 * 2, 200);
    std::vector<uint8_t> out(8, 0x5A);
    EXPECT_EQ(api::kErrDestinationTooSmall, m_bina(source.data(), 12, 2, 0, 0, 12, 2, out.data(), 7, 4, 0));
    EXPECT_EQ(api::kErrDestinationSync, m_bina(source.data(), 12, 2, 0, 0, 12, 2, out.data(), 8, 1, 0));
    EXPECT_EQ(api::kErrNullArgument, m_bina(nullptr, 12, 2, 0, 0, 12, 2, out.data(), 8, 4, 0));
    EXPECT_EQ(std::vector<uint8_t>(8, 0x5A), out);
}

}  // namespace
