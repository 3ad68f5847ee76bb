// What the flatbed's tests on the simulated unit (Unit*Test.cpp) compare
// pages with: the unit's lines as the device driver delivers them (the glass
// turned by 180 degrees: the unit's carriage starts at the far end, its
// sensor reads each line from the right), turned back as the flatbed reads
// them, and the windows the unit was given.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControlDoubles.h"
#include "DeviceTestSupport.h"
#include "FakeDriver.h"
#include "JpegCases.h"
#include "FlatbedScanner.h"
#include "LineFunctions.h"
#include "PageDoubles.h"
#include "SingleStreamScanCtrl.h"
#include "PageRenderer.h"
#include "RobinDoubleControl.h"
#include "SimulatedUnitFixture.h"
#include "StagedCopy.h"
#include "TestPage.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvDeviceInfo.h"

namespace glassbedtest {

// What the unit reads through a window, in its order, smoothed as the device
// driver smooths delivered lines. The unit's scan mode: 4 colour, 2 gray;
// `tone`: what else the unit serves with (the room's light).
inline std::vector<uint8_t> Rendered(const plt470sim::ScanWindow& window, plt470sim::Side side, uint32_t lines,
                              uint8_t scanMode = 4, const plt470sim::Tone* tone = nullptr) {
    plt470sim::Bytes bytes = plt470sim::deliveredLines(plt470sim::TestPage::instance(), window, side, 0, lines, tone);
    kestrel::SmoothLines(bytes.data(), lines, window.bytesPerLine, scanMode);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The same lines turned by 180 degrees (pixels keep their byte order).
inline std::vector<uint8_t> Turned(const std::vector<uint8_t>& lines, uint32_t bytesPerLine, uint32_t bytesPerPixel = 3) {
    std::vector<uint8_t> turned(lines.size());
    const size_t count = lines.size() / bytesPerLine, pixels = bytesPerLine / bytesPerPixel;
    for (size_t y = 0; y < count; ++y)
        for (size_t x = 0; x < pixels; ++x)
            std::memcpy(&turned[(count - 1 - y) * bytesPerLine + (pixels - 1 - x) * bytesPerPixel],
                        &lines[y * bytesPerLine + x * bytesPerPixel], bytesPerPixel);
    return turned;
}

// Bytes that differ between two images of the same size.
inline size_t Differences(const std::vector<uint8_t>& expected, const uint8_t* got) {
    size_t n = 0;
    for (size_t i = 0; i < expected.size(); ++i) n += expected[i] != got[i];
    return n;
}

// The windows the unit was given since its log was cleared.
inline std::vector<plt470sim::ScanWindow> Windows(const std::vector<plt470sim::CommandRecord>& log) {
    std::vector<plt470sim::ScanWindow> windows;
    for (const plt470sim::CommandRecord& r : log) {
        if (r.opcode() != plt470sim::op::kSetWindow) continue;
        plt470sim::WindowError error{};
        if (const auto window = plt470sim::decodeWindow(r.data, error)) windows.push_back(*window);
    }
    return windows;
}

}  // namespace glassbedtest
