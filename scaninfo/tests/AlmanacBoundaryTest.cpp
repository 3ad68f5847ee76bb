// get_value and get_string are the object's boundary: whatever a value's
// reading throws (here the std::bad_alloc of a failed allocation) ends there
// as 0 or null and a log line. The object and the driver double share this
// module, so the exception travels as it would inside Almanac.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "Almanac.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/OrvSDKDriver.h"

using namespace orv;

namespace {

// A driver adapter whose every tag call fails to allocate.
class ThrowingDriver final : public IOrvSDKDriverC2, public IOrvCommonInformation {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvSDKDriverC) ||
            IsEqualIID(iid, IID_IOrvSDKDriverC2))
            *out = static_cast<IOrvSDKDriverC2*>(this);
        else if (IsEqualIID(iid, IID_IOrvCommonInformation))
            *out = static_cast<IOrvCommonInformation*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD, LONG, LONG) override { throw std::bad_alloc(); }
    int STDMETHODCALLTYPE DrvSendFeeder(WORD, LONG, LONG) override { throw std::bad_alloc(); }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD, LONG, LONG) override { throw std::bad_alloc(); }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return FALSE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }

    BOOL STDMETHODCALLTYPE IsSimulationMode() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsWriteLog() override { return TRUE; }
    void STDMETHODCALLTYPE SetWriteLog(BOOL) override {}
    const char* STDMETHODCALLTYPE GetDriverProfileName(char* buffer, int) override { return buffer; }
    int STDMETHODCALLTYPE GetDriverProfileInt(const char*, int def) override { return def; }
    int STDMETHODCALLTYPE GetDriverProfileString(const char*, const char*, char*, int) override { return 0; }
    int STDMETHODCALLTYPE WriteDriverProfileString(const char*, const char*) override { return 0; }
    char* STDMETHODCALLTYPE TranslateText(char* buffer, int) override { throw std::bad_alloc(); }
    const char* STDMETHODCALLTYPE GetInformationString(int) override { return ""; }
    LONG STDMETHODCALLTYPE GetInformationLong(int) override { return 0; }
};

// The path of this process's log file, asked while the log is open.
std::string LogFilePath() {
    char path[MAX_PATH] = {};
    CInfoLogDll& dll = CInfoLogger::Instance().dll();
    if (dll.OrvInfoGetLogPathA) dll.OrvInfoGetLogPathA(CInfoLogger::Instance().handle(), path, MAX_PATH);
    return path;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(AlmanacBoundary, AFailedAllocationEndsAtTheInterface) {
    OpenInfoLog(GetModuleHandleA(nullptr));
    const std::string logPath = LogFilePath();
    ThrowingDriver driver;
    IOrvAlmanac* almanac = new CAlmanac();
    // Init answers the code, not the exception; the adapter is kept for the live values.
    EXPECT_EQ(isis::kOutOfMemory, almanac->Init(&driver));
    for (int32_t key : {AV_EDGE, AV_DITHER, AV_PAGE_TYPE_PARAM, AV_BARCODE_COUNT, AV_JPEG_QUALITY})
        EXPECT_EQ(0, almanac->get_value(ALMANAC_APP, key)) << key;
    EXPECT_EQ(nullptr, almanac->get_string(ALMANAC_APP, AS_BARCODE_AREA));
    almanac->Release();
    CloseInfoLog();
    const std::string log = FileText(logPath);
    EXPECT_NE(std::string::npos, log.find("CAlmanac::get_value() throw err -4500")) << log;
    EXPECT_NE(std::string::npos, log.find("CAlmanac::get_string() throw err -4500")) << log;
}

}  // namespace
