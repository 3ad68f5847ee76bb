// The recording orvip.dll (IpRecorder.h). EraseBackPage inverts the bytes
// of what it is handed, so a test sees where it was applied; EdgeFuncStartEx
// and EdgeFuncFinishEx give lines as scripted; DetectWidth reports the
// scripted area. Every other entry only notes its call.
#include "IpRecorder.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace orv;
using retouchtest::IpCall;

namespace {

std::vector<IpCall> g_calls;
std::map<std::string, int32_t> g_answers;
int32_t g_held = 0;
int32_t g_startLength = retouchtest::kNotScripted;
int32_t g_finishLength = retouchtest::kNotScripted;
int32_t g_area[4] = {};

template <class Record>
IpCall& Note(const char* entry, const IPImageDesc* dest, const IPImageDesc* source, const Record* record) {
    IpCall call{};
    std::strncpy(call.entry, entry, sizeof(call.entry) - 1);
    if (dest) call.dest = *dest;
    if (source) call.source = *source;
    if (record) {
        uint32_t size = 0;
        std::memcpy(&size, record, sizeof(size));
        std::memcpy(call.record, record, size < sizeof(call.record) ? size : sizeof(call.record));
    }
    call.firstByte = dest && dest->data ? dest->data[0] : -1;
    g_calls.push_back(call);
    return g_calls.back();
}

int32_t AnswerOf(const char* entry) {
    const auto it = g_answers.find(entry);
    if (it != g_answers.end()) return it->second;
    return std::strcmp(entry, "DetectWidth") == 0 ? 1 : 0;
}

int32_t Plain(const char* entry, const IPImageDesc* dest, const IPImageDesc* source, const void* record) {
    Note(entry, dest, source, static_cast<const uint32_t*>(record));
    return AnswerOf(entry);
}

}  // namespace

extern "C" {

void __stdcall RecorderReset() {
    g_calls.clear();
    g_answers.clear();
    g_held = 0;
    g_startLength = g_finishLength = retouchtest::kNotScripted;
    std::memset(g_area, 0, sizeof(g_area));
}
int32_t __stdcall RecorderCount() { return static_cast<int32_t>(g_calls.size()); }
int32_t __stdcall RecorderCall(int32_t index, IpCall* out) {
    if (index < 0 || index >= static_cast<int32_t>(g_calls.size())) return 0;
    *out = g_calls[static_cast<size_t>(index)];
    return 1;
}
void __stdcall RecorderAnswer(const char* entry, int32_t answer) { g_answers[entry] = answer; }
void __stdcall RecorderHold(int32_t held, int32_t startLength, int32_t finishLength) {
    g_held = held;
    g_startLength = startLength;
    g_finishLength = finishLength;
}
void __stdcall RecorderArea(int32_t x, int32_t y, int32_t width, int32_t length) {
    g_area[0] = x;
    g_area[1] = y;
    g_area[2] = width;
    g_area[3] = length;
}

int32_t __stdcall BinalizeRectEx(IPImageDesc* d, const IPImageDesc* s, BinalizeParams* p) {
    return Plain("BinalizeRectEx", d, s, p);
}
int32_t __stdcall CreateBinalizeHandle(BinalizeParams* p) { return Plain("CreateBinalizeHandle", nullptr, nullptr, p); }
int32_t __stdcall ReleaseBinalizeHandle(BinalizeParams* p) { return Plain("ReleaseBinalizeHandle", nullptr, nullptr, p); }
int32_t __stdcall GetGammaData(GammaParams* p) { return Plain("GetGammaData", nullptr, nullptr, p); }
int32_t __stdcall GammaFuncEx(const IPImageDesc* s, IPImageDesc* d, const GammaParams* p) {
    return Plain("GammaFuncEx", d, s, p);
}
int32_t __stdcall EdgeFuncStartEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    IpCall& call = Note("EdgeFuncStartEx", d, s, p);
    const int32_t answer = AnswerOf("EdgeFuncStartEx");
    if (answer == 0) {
        d->length = g_startLength != retouchtest::kNotScripted ? g_startLength : s->length - g_held;
        p->in_progress = 1;
    }
    call.destLengthAfter = d->length;
    return answer;
}
int32_t __stdcall EdgeFuncContEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    return Plain("EdgeFuncContEx", d, s, p);
}
int32_t __stdcall EdgeFuncFinishEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    IpCall& call = Note("EdgeFuncFinishEx", d, s, p);
    if (g_finishLength != retouchtest::kNotScripted) d->length = g_finishLength;
    std::memset(d->data, 0x5A, static_cast<size_t>(d->sync) * static_cast<size_t>(call.dest.length));
    p->in_progress = 0;
    call.destLengthAfter = d->length;
    return AnswerOf("EdgeFuncFinishEx");
}
int32_t __stdcall EdgeFuncEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) { return Plain("EdgeFuncEx", d, s, p); }
int32_t __stdcall CreateEdgeFuncHandle(EdgeParams* p) { return Plain("CreateEdgeFuncHandle", nullptr, nullptr, p); }
int32_t __stdcall ReleaseEdgeFuncHandle(EdgeParams* p) {
    p->in_progress = 0;
    return Plain("ReleaseEdgeFuncHandle", nullptr, nullptr, p);
}
int32_t __stdcall MaskFilterH(IPImageDesc* d, const IPImageDesc* s) { return Plain("MaskFilterH", d, s, nullptr); }
int32_t __stdcall MaskFilterV(IPImageDesc* d, const IPImageDesc* s) { return Plain("MaskFilterV", d, s, nullptr); }
int32_t __stdcall ResolutionConvertH(IPImageDesc* d, const IPImageDesc* s) {
    return Plain("ResolutionConvertH", d, s, nullptr);
}
int32_t __stdcall ResolutionConvertV(IPImageDesc* d, const IPImageDesc* s) {
    return Plain("ResolutionConvertV", d, s, nullptr);
}
int32_t __stdcall ReduceMoire(IPImageDesc* d, const IPImageDesc* s, ReduceMoireInfo* p) {
    return Plain("ReduceMoire", d, s, p);
}
int32_t __stdcall EraseBackPage(IPImageDesc* d, const IPImageDesc* s, const EraseBackPageParams* p) {
    Note("EraseBackPage", d, s, p);
    for (int32_t y = 0; y < d->length; ++y) {
        uint8_t* line = d->data + static_cast<size_t>(y) * d->sync;
        for (int32_t i = 0; i < d->width * d->spp; ++i) line[i] = static_cast<uint8_t>(~line[i]);
    }
    return AnswerOf("EraseBackPage");
}
int32_t __stdcall IsColorImage(const IPImageDesc* image) { return Plain("IsColorImage", image, nullptr, nullptr); }
int32_t __stdcall BrightnessToSlicelevel(int32_t) { return Plain("BrightnessToSlicelevel", nullptr, nullptr, nullptr); }
int32_t __stdcall DetectOutline(const IPImageDesc* image, OutlineParams* p) {
    return Plain("DetectOutline", image, nullptr, p);
}
int32_t __stdcall ImageMask(IPImageDesc* image, OutlineParams* p) { return Plain("ImageMask", image, nullptr, p); }
int32_t __stdcall ReleaseOutline(OutlineParams* p) { return Plain("ReleaseOutline", nullptr, nullptr, p); }
int32_t __stdcall DetectWidth(const IPImageDesc* image, DetectWidthParams* p) {
    p->x = g_area[0];
    p->y = g_area[1];
    p->width = g_area[2];
    p->length = g_area[3];
    return Plain("DetectWidth", image, nullptr, p);
}
int32_t __stdcall DetectSlantAndSizeEx(IPImageDesc* page, LampParams* p) {
    return Plain("DetectSlantAndSizeEx", page, nullptr, p);
}
int32_t __stdcall RotateImage(const IPImageDesc* s, IPImageDesc* d, const RotateImageParams* p) {
    return Plain("RotateImage", d, s, p);
}
int32_t __stdcall ColorSaturation(IPImageDesc* image, const SmoothingParams* p) {
    return Plain("ColorSaturation", image, nullptr, p);
}
int32_t __stdcall BinFilter(IPImageDesc* d, const IPImageDesc* s, const BinFilterParams* p) {
    return Plain("BinFilter", d, s, p);
}
int32_t __stdcall DetectColorMode(const IPImageDesc* image, DetectColorModeParams* p) {
    return Plain("DetectColorMode", image, nullptr, p);
}
int32_t __stdcall DetectResolution(const IPImageDesc* image, DetectResolutionParams* p) {
    return Plain("DetectResolution", image, nullptr, p);
}
int32_t __stdcall EraseDot(IPImageDesc* d, const IPImageDesc* s, const EraseDotParams* p) {
    return Plain("EraseDot", d, s, p);
}

}  // extern "C"
