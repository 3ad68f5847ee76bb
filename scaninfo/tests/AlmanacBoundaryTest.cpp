// get_value and get_string are the object's boundary: whatever a value's
// reading throws (here the std::bad_alloc of a failed allocation) ends there
// as 0 or null and a log line. The object and the driver double share this
// module, so the exception travels as it would inside Almanac.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Almanac.h"
#include "FakeDriver.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/OrvSDKDriver.h"

using namespace orv;

namespace {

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
    almanactest::FakeDriver driver;
    driver.throw_on_calls(true);
    IOrvAlmanac* almanac = new CAlmanac();
    // Init answers the code, not the exception; the adapter is kept for the live values.
    EXPECT_EQ(isis::kOutOfMemory, almanac->Init(static_cast<IOrvSDKDriverC*>(&driver)));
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
