// The pipelines' real steps load orvip.dll from the library's folder, here
// the test program's: a copy of the stand-in lies beside the program for
// every test except the holder tests, which place their own copies there
// and must start without one.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ModuleFolder.h"

namespace {

class OrvipBesideTheProgram : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const std::string beside = orv::FileBesideModule(orv::ThisModule(), "orvip.dll");
        if (std::string(test.test_suite_name()) == "Holders") {
            DeleteFileA(beside.c_str());
            return;
        }
        CopyFileA(orv::FileBesideModule(orv::ThisModule(), "orvip_standin.dll").c_str(), beside.c_str(), FALSE);
    }
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OrvipBesideTheProgram);
    return true;
}();

}  // namespace
