// A recording orvip.dll: the entries the steps of deskew, gamma and page-type
// detection call keep what they are passed and answer as the test says; the
// others answer -1.
#include <cstring>

#include "LibraryRecording.h"

using namespace orv;
using retouchtest::IpRecording;

namespace {
// Stands in for the imaging library by filling one shared record and answering from it. The test
// reaches the record through Recording, sets the answers before the steps run and reads the copies
// afterwards. Counters add up over the calls, while the copied arguments show the latest one. An
// optional block passed as null leaves its earlier copy in place.
IpRecording g_recording;
}

extern "C" {

IpRecording* __stdcall Recording() { return &g_recording; }

int __stdcall IpUnused() { return -1; }

int32_t __stdcall DetectWidth(const IPImageDesc* image, DetectWidthParams* params) {
    ++g_recording.detectWidthCalls;
    g_recording.detectWidthImage = *image;
    // Copied before the area is written, since the same block carries both input and output.
    g_recording.detectWidthParams = *params;
    params->x = g_recording.area[0];
    params->y = g_recording.area[1];
    params->width = g_recording.area[2];
    params->length = g_recording.area[3];
    return g_recording.detectWidthAnswer;
}

int32_t __stdcall RotateImage(const IPImageDesc* source, IPImageDesc* dest, const RotateImageParams* params) {
    ++g_recording.rotateCalls;
    memcpy(g_recording.rotateParams, params, sizeof(g_recording.rotateParams));
    if (params->extension) {
        g_recording.rotateExtension = *params->extension;
        if (params->extension->data) g_recording.rotateExtensionData = *params->extension->data;
    }
    g_recording.rotateDestNonZero = 0;
    // Has to run before the loop below fills the destination, or it would count the source's
    // pixels instead.
    for (int32_t i = 0; i < dest->data_size; ++i) g_recording.rotateDestNonZero += dest->data[i] != 0;
    // Stops at the shorter buffer; a source byte of 255 wraps to 0.
    for (int32_t i = 0; i < dest->data_size && i < source->data_size; ++i)
        dest->data[i] = static_cast<uint8_t>(source->data[i] + 1);
    return g_recording.rotateAnswer;
}

int32_t __stdcall GammaFuncEx(const IPImageDesc* source, IPImageDesc* dest, const GammaParams* params) {
    ++g_recording.gammaCalls;
    g_recording.gammaSource = *source;
    g_recording.gammaDest = *dest;
    g_recording.gammaParams = *params;
    // The kept params hold just the table's address, so its 256 bytes are copied during the call.
    if (params->tables[0]) memcpy(g_recording.gammaTable0, params->tables[0], 256);
    return g_recording.gammaAnswer;
}

int32_t __stdcall DetectColorMode(const IPImageDesc*, DetectColorModeParams* params) {
    ++g_recording.colourModeCalls;
    g_recording.colourModeParams = *params;
    if (params->colour) g_recording.colourJudge = *params->colour;
    if (params->gray) g_recording.grayJudge = *params->gray;
    if (g_recording.colourModeResult != -1) params->result = g_recording.colourModeResult;
    return g_recording.colourModeAnswer;
}

}  // extern "C"
