// The fixture of the page clean-up steps' tests (Cleanup*Test.cpp,
// DetectionImageStepTest.cpp): a recording orvip.dll (doubles/IpRecorder.*)
// copied beside the test program and loaded for each test, and the images
// the steps are given.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "BackgroundSmoothing.h"
#include "CreateImageForIP.h"
#include "CutOut.h"
#include "DeleteHole.h"
#include "EraseBackPage.h"
#include "ImageFactory.h"
#include "ModuleFolder.h"
#include "OrvEdgeBlock.h"
#include "RemoveBorder.h"
#include "RemoveLamp.h"
#include "RetouchDoubles.h"
#include "doubles/IpRecorder.h"
#include "orv/IsisErrors.h"

namespace retouchtest {

using namespace orv;

// Copying, loading and deleting all build their paths here, so they mean the same file in the
// folder of the test program.
inline std::string Beside(const char* name) { return FileBesideModule(ThisModule(), name); }

// Reads a T at a byte offset of the parameter block noted before the call. memcpy allows offsets
// not aligned for T; offset + sizeof(T) must stay within the block.
template <class T>
inline T Field(const iprecorder::RecordedCall& call, size_t offset) {
    T value{};
    std::memcpy(&value, call.before + offset, sizeof(T));
    return value;
}

// A gray (or colour) image whose line y starts with byte y + first.
inline CImg* Lines(int32_t width, int32_t length, int32_t bpp = 8, int32_t first = 0, int32_t dpi = 300) {
    ImageInfo info;
    info.width = width;
    info.length = length;
    info.xres = info.yres = dpi;
    info.bpp = bpp;
    CImg* image = create_image(info);
    for (int32_t y = 0; y < length; ++y) {
        uint8_t* line = image->get_data() + static_cast<size_t>(y) * image->get_sync();
        for (int32_t i = 0; i < width * bpp / 8; ++i) line[i] = static_cast<uint8_t>(y + first + i);
        // Matters for images under one byte wide, such as 4 pixels at 1 bit, where the loop above
        // makes no pass.
        line[0] = static_cast<uint8_t>(y + first);
    }
    return image;
}

// Takes whole rows by their stride, so padding bytes at the row ends are compared as well.
inline std::vector<uint8_t> BytesOf(IOrvImage* image) {
    const uint8_t* data = image->get_data();
    return std::vector<uint8_t>(data, data + static_cast<size_t>(image->get_sync()) * image->get_length());
}

// The fixture keeps its own handle on the recorder, so the noted calls can still be read after a
// step has let go of the library.
class CleanupSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // FALSE lets the copy overwrite one left behind by an interrupted run.
        ASSERT_TRUE(CopyFileA(Beside("orvip_recorder.dll").c_str(), Beside("orvip.dll").c_str(), FALSE));
        m_module = LoadLibraryA(Beside("orvip.dll").c_str());
        ASSERT_NE(nullptr, m_module);
        m_count = entry<iprecorder::CountFn>("RecorderCount");
        m_call = entry<iprecorder::GetFn>("RecorderGet");
        m_script = entry<iprecorder::ScriptFn>("RecorderScript");
        hold = entry<iprecorder::HoldFn>("RecorderHold");
        area = entry<iprecorder::AreaFn>("RecorderArea");
        m_reset = entry<iprecorder::ResetFn>("RecorderReset");
        m_standIn = entry<iprecorder::StandInFn>("RecorderStandIn");
        reset();
    }
    template <class Fn>
    Fn entry(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    // The steps' calls without pixel work: the recorder's stand-in mode.
    void reset() const {
        m_reset();
        m_standIn(1);
    }
    // The code an entry answers from now on.
    void answer(const char* entry, int32_t code) const {
        iprecorder::Answer a;
        a.result = code;
        m_script(entry, &a);
    }
    void TearDown() override {
        // Windows does not delete a DLL file that is still loaded, so the handle goes first. It is
        // null when SetUp stopped early, as TearDown runs even then.
        if (m_module) FreeLibrary(m_module);
        DeleteFileA(Beside("orvip.dll").c_str());
        DeleteFileA(Beside("Tessit.dll").c_str());
    }

    // The calls noted, of one entry or of all.
    std::vector<iprecorder::RecordedCall> calls(const char* entry = nullptr) const {
        std::vector<iprecorder::RecordedCall> all;
        for (int32_t i = 0; i < m_count(); ++i) {
            iprecorder::RecordedCall call{};
            m_call(i, &call);
            // The whole name must match: asking for EdgeFuncEx leaves out EdgeFuncStartEx.
            if (!entry || std::strcmp(call.entry, entry) == 0) all.push_back(call);
        }
        return all;
    }
    // The names keep the order of the calls, so a test can compare a whole sequence at once.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const iprecorder::RecordedCall& c : calls()) names.push_back(c.entry);
        return names;
    }

    iprecorder::HoldFn hold = nullptr;
    iprecorder::AreaFn area = nullptr;
    ScriptedAlmanac info;
    MemoryStore store;

private:
    HMODULE m_module = nullptr;
    iprecorder::CountFn m_count = nullptr;
    iprecorder::GetFn m_call = nullptr;
    iprecorder::ScriptFn m_script = nullptr;
    iprecorder::ResetFn m_reset = nullptr;

protected:
    iprecorder::StandInFn m_standIn = nullptr;
};

}  // namespace retouchtest
