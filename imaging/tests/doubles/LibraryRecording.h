// What the recording doubles of orvip.dll (IpRecorder.cpp, in stand-in mode)
// and quillet.dll keep of the calls the steps make, and how a test scripts
// their answers. Each double exports "Recording", the address of its one
// record; the test keeps the double loaded, so the record outlives the
// steps' own bindings.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace retouchtest {

struct IpRecording {
    // DetectWidth: the answer and the area it reports.
    int32_t detectWidthAnswer = 1;
    int32_t area[4] = {0, 0, 0, 0};  // x, y, width, length
    int32_t detectWidthCalls = 0;
    orv::IPImageDesc detectWidthImage{};
    orv::DetectWidthParams detectWidthParams{};  // as passed in
    // RotateImage: the answer; the destination gets the source's bytes with
    // every byte raised by one.
    int32_t rotateAnswer = 0;
    int32_t rotateCalls = 0;
    uint8_t rotateParams[156] = {};
    orv::RotateImageExtension rotateExtension{};
    orv::RotateImageExtensionData rotateExtensionData{};
    uint32_t rotateDestNonZero = 0;  // destination bytes not 0 on entry
    // GammaFuncEx: the answer; the tables and the descriptors it saw.
    int32_t gammaAnswer = 0;
    int32_t gammaCalls = 0;
    orv::IPImageDesc gammaSource{};
    orv::IPImageDesc gammaDest{};
    orv::GammaParams gammaParams{};
    uint8_t gammaTable0[256] = {};
    // DetectColorMode: the answer and the result it writes (none when -1).
    int32_t colourModeAnswer = 0;
    int32_t colourModeResult = -1;
    int32_t colourModeCalls = 0;
    orv::DetectColorModeParams colourModeParams{};
    orv::ColorJudgeParams colourJudge{};
    orv::GrayJudgeParams grayJudge{};
};

struct QuilletRecording {
    int32_t slantAnswer = 0;
    int32_t slantCalls = 0;
    int32_t modes[8] = {};
    int32_t modeCalls = 0;
    int32_t sync = 0, width = 0, length = 0, bpp = 0, slice = 0;
    uint8_t firstSourceByte = 0;
};

using IpRecordingFn = IpRecording*(__stdcall*)();
using QuilletRecordingFn = QuilletRecording*(__stdcall*)();

}  // namespace retouchtest
