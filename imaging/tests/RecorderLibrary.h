// The recording orvip.dll (doubles/IpRecorder.*) that the build copies beside
// the test program as orvip.dll, where the steps find it. A test keeps it
// loaded and, in stand-in mode, the steps' calls do no pixel work.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ModuleFolder.h"
#include "doubles/IpRecorder.h"

namespace retouchtest {

class RecorderLibrary {
public:
    RecorderLibrary() : m_module(LoadLibraryA(orv::FileBesideModule(orv::ThisModule(), "orvip.dll").c_str())) {}
    ~RecorderLibrary() {
        if (m_module) FreeLibrary(m_module);
    }
    RecorderLibrary(const RecorderLibrary&) = delete;
    RecorderLibrary& operator=(const RecorderLibrary&) = delete;

    bool loaded() const { return m_module != nullptr; }
    // Forgets the calls and scripts; stand-in mode on or off.
    void reset(bool standIn) const {
        entry<iprecorder::ResetFn>("RecorderReset")();
        entry<iprecorder::StandInFn>("RecorderStandIn")(standIn ? 1 : 0);
    }
    // Stand-in mode: the area DetectWidth reports.
    void area(int32_t x, int32_t y, int32_t width, int32_t length) const {
        entry<iprecorder::AreaFn>("RecorderArea")(x, y, width, length);
    }
    int32_t count() const { return entry<iprecorder::CountFn>("RecorderCount")(); }
    iprecorder::RecordedCall call(int32_t index) const {
        iprecorder::RecordedCall recorded{};
        entry<iprecorder::GetFn>("RecorderGet")(index, &recorded);
        return recorded;
    }

private:
    template <class Fn>
    Fn entry(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

    HMODULE m_module;
};

}  // namespace retouchtest
