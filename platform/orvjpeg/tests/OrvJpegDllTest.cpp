// orvjpeg.dll as Retouch.dll's holder and siskin load it: from the PLT470
// folder of the installed image, save_JPEG bound by its plain name and called
// with standard call; the files it writes are decoded here with the same
// library.
#include <windows.h>

#include <gtest/gtest.h>

#include "JpegCases.h"
#include "orv/OrvJpegApi.h"

namespace {

using namespace jpegtest;

constexpr const char* kInstalledOrvJpeg = "C:\\Program Files\\Norvi Electronics\\PLT470\\orvjpeg.dll";
constexpr const char* kPrefix = "jpegdll_";

class OrvJpegDll : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryA(kInstalledOrvJpeg);
        ASSERT_NE(nullptr, module) << "error " << GetLastError();
        save = reinterpret_cast<orv::jpeg::SaveJpegFn>(
            reinterpret_cast<void*>(GetProcAddress(module, orv::jpeg::kSaveJpegName)));
        ASSERT_NE(nullptr, save);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    orv::jpeg::SaveJpegFn save = nullptr;
};

TEST_F(OrvJpegDll, EncodesEveryCase) { ExpectEncodesEveryCase(save, kPrefix); }

TEST_F(OrvJpegDll, RedPageStaysRedAfterTheCallersSwap) { ExpectRedPageStaysRed(save, kPrefix); }

TEST_F(OrvJpegDll, QualityIsClamped) { ExpectQualityClamped(save, kPrefix); }

TEST_F(OrvJpegDll, BadArgumentsLeaveAnEmptyFile) { ExpectBadArgumentsLeaveEmptyFile(save, kPrefix); }

}  // namespace
