// morrel20.dll as the orientation step reaches it: found by bare name in the
// installed Shared Files folder, its one entry bound by name.
#include <gtest/gtest.h>

#include <windows.h>

#include "OutlineFont.h"
#include "SharedLibrary.h"
#include "TestPages.h"
#include "orv/MorrelApi.h"

namespace {

namespace m = orv::morrel;

// Each test takes its own reference on the library and gives it back in TearDown, so m_recognize
// is valid only between the two.
class MorrelLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = orv::LoadSharedLibrary(m::kLibraryName);
        ASSERT_NE(nullptr, m_module) << "error " << GetLastError();
        // The step through void* keeps compilers from warning about a cast between unlike function
        // pointer types.
        m_recognize = reinterpret_cast<m::RecognizeDirectionFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, m::kRecognizeDirectionName)));
        ASSERT_NE(nullptr, m_recognize);
    }
    void TearDown() override {
        // TearDown runs even when an assertion ends SetUp early, so the module may still be null
        // here.
        if (m_module) FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    m::RecognizeDirectionFn m_recognize = nullptr;
};

TEST_F(MorrelLibrary, IsTheInstalledSharedFile) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(m_module, path, MAX_PATH);
    // The comparison is case-sensitive; a failed path query leaves the buffer empty and fails here
    // too.
    EXPECT_NE(nullptr, strstr(path, "\\Shared Files\\morrel20.dll")) << path;
}

TEST_F(MorrelLibrary, TurnedTextPagesAtBothResolutions) {
    morreltest::OutlineFont font;
    ASSERT_TRUE(font.Load(morreltest::FontPath("LiberationSerif-Regular.ttf")));
    for (int32_t dpi : {200, 300}) {
        // Not square, so quarter turns swap the sides: 1100 x 800 pixels at 200 dpi become 800 x
        // 1100, and sync changes from 140 to 100 bytes.
        const morreltest::BitPage upright = morreltest::TextPage(font, 11, dpi, 5.5, 4.0, 0.5);
        for (int turn : {0, 90, 180, 270}) {
            const morreltest::BitPage page = morreltest::Turned(upright, turn);
            m::DirectionQuery query{page.bits.data(), page.sync, page.width, page.length, dpi};
            // No turn equals -1, so a call that succeeds without writing fails even for the
            // upright page.
            int32_t direction = -1;
            EXPECT_EQ(m::kOk, m_recognize(&query, &direction));
            EXPECT_EQ(turn, direction) << dpi << " dpi turned " << turn;
        }
    }
}

TEST_F(MorrelLibrary, UndecidedPageWritesZero) {
    const morreltest::BitPage photo = morreltest::DitheredPhotoPage(4, 3, 200);
    m::DirectionQuery query{photo.bits.data(), photo.sync, photo.width, photo.length, 200};
    // Starts nonzero to prove that the call itself writes the 0.
    int32_t direction = 270;
    EXPECT_EQ(m::kOk, m_recognize(&query, &direction));
    EXPECT_EQ(0, direction);
}

TEST_F(MorrelLibrary, BadQueriesLeaveTheDirection) {
    const uint8_t pixels[64] = {};
    int32_t direction = 180;
    // 16 pixels need 2 bytes a line, and sync gives 1.
    m::DirectionQuery shortLines{pixels, 1, 16, 4, 200};
    EXPECT_EQ(m::kErrBadSync, m_recognize(&shortLines, &direction));
    m::DirectionQuery noResolution{pixels, 2, 16, 4, 0};
    EXPECT_EQ(m::kErrBadResolution, m_recognize(&noResolution, &direction));
    EXPECT_EQ(m::kErrNullQuery, m_recognize(nullptr, &direction));
    EXPECT_EQ(180, direction);
    // This query also has resolution 0, so the null direction must be reported ahead of it.
    EXPECT_EQ(m::kErrNullDirection, m_recognize(&noResolution, nullptr));
}

}  // namespace
