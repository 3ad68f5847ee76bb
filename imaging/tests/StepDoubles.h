// Fixtures of the step tests: PFS.ini beside the test program (whose folder
// is the library's own), and the recording doubles of orvip.dll (copied
// beside the test program, where the holder looks first) and quillet.dll
// (named in the Shared Files registry value, which the search reads first).
// The test keeps each double loaded, so its record outlives the steps.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "InfoLog.h"
#include "IpRecorder.h"
#include "LibraryRecording.h"
#include "ToolFiles.h"
#include "ModuleFolder.h"

namespace retouchtest {

inline std::string Beside(const char* name) { return orv::FileBesideModule(orv::ThisModule(), name); }

inline void SetPfs(const char* section, const char* key, const char* value) {
    WritePrivateProfileStringA(section, key, value, Beside("PFS.ini").c_str());
}

// The text the test program's log gained since the last call (the log is
// opened at the first call).
inline std::string NewLogText() {
    static size_t seen = 0;
    static std::string path;
    if (path.empty()) {
        orv::OpenInfoLog(GetModuleHandleA(nullptr));
        char buffer[MAX_PATH] = {};
        orv::CInfoLogDll& dll = orv::CInfoLogger::Instance().dll();
        if (dll.OrvInfoGetLogPathA) dll.OrvInfoGetLogPathA(orv::CInfoLogger::Instance().handle(), buffer, MAX_PATH);
        path = buffer;
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const std::string text(bytes.begin() + static_cast<ptrdiff_t>(seen < bytes.size() ? seen : bytes.size()),
                           bytes.end());
    seen = bytes.size();
    return text;
}

class StepTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& section : m_sections)
            WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, Beside("PFS.ini").c_str());
        if (m_ip) FreeLibrary(m_ip);
        m_ip = nullptr;
        DeleteFileA(Beside("orvip.dll").c_str());
        if (m_quillet) FreeLibrary(m_quillet);
        m_quillet = nullptr;
        SetQuilletPath(nullptr);
    }

    void Pfs(const char* section, const char* key, const char* value) {
        m_sections.push_back(section);
        SetPfs(section, key, value);
    }

    // The recording orvip.dll beside the test program in stand-in mode, its
    // record reset; the entries these tests do not look at answer -1.
    IpRecording* UseRecordingIp() {
        EXPECT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
        m_ip = LoadLibraryA(Beside("orvip.dll").c_str());
        EXPECT_NE(nullptr, m_ip);
        entry<iprecorder::ResetFn>("RecorderReset")();
        entry<iprecorder::StandInFn>("RecorderStandIn")(1);
        iprecorder::Answer unused;
        unused.result = -1;
        for (const char* name :
             {"BinalizeRectEx", "CreateBinalizeHandle", "ReleaseBinalizeHandle", "GetGammaData", "EdgeFuncStartEx",
              "EdgeFuncContEx", "EdgeFuncFinishEx", "EdgeFuncEx", "CreateEdgeFuncHandle", "ReleaseEdgeFuncHandle",
              "MaskFilterH", "MaskFilterV", "ResolutionConvertH", "ResolutionConvertV", "ReduceMoire", "EraseBackPage",
              "IsColorImage", "BrightnessToSlicelevel", "DetectOutline", "ImageMask", "ReleaseOutline",
              "DetectSlantAndSizeEx", "ColorSaturation", "BinFilter", "DetectResolution", "EraseDot"})
            entry<iprecorder::ScriptFn>("RecorderScript")(name, &unused);
        return entry<IpRecordingFn>("Recording")();
    }

    // A quillet.dll double ("quillet_recording.dll", "quillet_no_rm_slant.dll")
    // named in Shared Files, its record reset.
    QuilletRecording* UseQuillet(const char* copy) {
        SetQuilletPath(Beside(copy).c_str());
        m_quillet = LoadLibraryA(Beside(copy).c_str());
        EXPECT_NE(nullptr, m_quillet) << copy;
        auto recording =
            reinterpret_cast<QuilletRecordingFn>(reinterpret_cast<void*>(GetProcAddress(m_quillet, "Recording")));
        QuilletRecording* record = recording();
        *record = QuilletRecording{};
        return record;
    }

    static void SetQuilletPath(const char* path) {
        constexpr char kSharedFilesKey[] = "SOFTWARE\\Norvi Electronics Inc.\\Shared Files";
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedFilesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return;
        if (path)
            RegSetValueExA(key, "quillet.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                           static_cast<DWORD>(strlen(path) + 1));
        else
            RegDeleteValueA(key, "quillet.dll");
        RegCloseKey(key);
    }

private:
    template <class Fn>
    Fn entry(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_ip, name)));
    }

    std::vector<std::string> m_sections;
    HMODULE m_ip = nullptr;
    HMODULE m_quillet = nullptr;
};

}  // namespace retouchtest
