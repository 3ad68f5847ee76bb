// orvip.dll (and Grellin_Ex.dll) for the step tests: the real entries of the
// portable core, each call recorded, any entry scriptable.
#include "IpRecorder.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IpEntries.h"

using namespace orv;
using iprecorder::Answer;
using iprecorder::RecordedCall;

namespace {

std::mutex g_lock;
std::vector<RecordedCall> g_calls;
std::map<std::string, Answer> g_script;

template <class Record>
void Copy(uint8_t (&to)[80], const Record* record) {
    std::memset(to, 0, sizeof to);
    if (record) std::memcpy(to, record, sizeof(Record) < sizeof to ? sizeof(Record) : sizeof to);
}

// Records one call around its work or its scripted answer.
template <class Record, class Work, class Scripted>
int32_t Recorded(const char* entry, IPImageDesc* dest, const IPImageDesc* source, Record* record, Work work,
                 Scripted scripted) {
    RecordedCall call{};
    std::strncpy(call.entry, entry, sizeof call.entry - 1);
    call.hasDest = dest != nullptr;
    call.hasSource = source != nullptr;
    if (dest) call.dest = *dest;
    if (source) call.source = *source;
    Copy(call.before, record);
    Answer answer;
    bool isScripted = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        auto it = g_script.find(entry);
        if (it != g_script.end()) {
            answer = it->second;
            isScripted = true;
        }
    }
    if (isScripted) {
        if (dest && answer.destLength != iprecorder::kUnset) dest->length = answer.destLength;
        scripted(answer);
        call.result = answer.result;
    } else {
        call.result = work();
    }
    Copy(call.after, record);
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(call);
    return call.result;
}

void NoWrites(const Answer&) {}

}  // namespace

extern "C" {

void __cdecl RecorderReset() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
    g_script.clear();
}

void __cdecl RecorderScript(const char* entry, const Answer* answer) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (answer) g_script[entry] = *answer;
    else g_script.erase(entry);
}

int32_t __cdecl RecorderCount() {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int32_t>(g_calls.size());
}

void __cdecl RecorderGet(int32_t index, RecordedCall* call) {
    std::lock_guard<std::mutex> hold(g_lock);
    *call = g_calls.at(static_cast<size_t>(index));
}

#define ORV_PASS_ON(name, params, args) \
    int32_t __stdcall name params { return ipcore::name args; }

// The entries the steps here call, recorded.
int32_t __stdcall RecBinalizeRectEx(IPImageDesc* d, const IPImageDesc* s, BinalizeParams* p) {
    return Recorded("BinalizeRectEx", d, s, p, [&] { return ipcore::BinalizeRectEx(d, s, p); }, NoWrites);
}
int32_t __stdcall RecCreateBinalizeHandle(BinalizeParams* p) {
    return Recorded("CreateBinalizeHandle", nullptr, nullptr, p, [&] { return ipcore::CreateBinalizeHandle(p); },
                    NoWrites);
}
int32_t __stdcall RecReleaseBinalizeHandle(BinalizeParams* p) {
    return Recorded("ReleaseBinalizeHandle", nullptr, nullptr, p, [&] { return ipcore::ReleaseBinalizeHandle(p); },
                    NoWrites);
}
int32_t __stdcall RecBrightnessToSlicelevel(int32_t level) {
    const int32_t* none = nullptr;
    const int32_t r = Recorded("BrightnessToSlicelevel", nullptr, nullptr, none,
                               [&] { return ipcore::BrightnessToSlicelevel(level); }, NoWrites);
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.back().level = level;
    return r;
}
int32_t __stdcall RecBinFilter(IPImageDesc* d, const IPImageDesc* s, const BinFilterParams* p) {
    return Recorded("BinFilter", d, s, p, [&] { return ipcore::BinFilter(d, s, p); }, NoWrites);
}
int32_t __stdcall RecEraseDot(IPImageDesc* d, const IPImageDesc* s, const EraseDotParams* p) {
    return Recorded("EraseDot", d, s, p, [&] { return ipcore::EraseDot(d, s, p); }, NoWrites);
}
int32_t __stdcall RecReduceMoire(IPImageDesc* d, const IPImageDesc* s, ReduceMoireInfo* info) {
    return Recorded("ReduceMoire", d, s, info, [&] { return ipcore::ReduceMoire(d, s, info); },
                    [&](const Answer& a) {
                        if (a.heldLines != iprecorder::kUnset) info->held_lines = a.heldLines;
                        if (a.allocated != iprecorder::kUnset) info->allocated = a.allocated;
                    });
}
int32_t __stdcall RecDetectResolution(const IPImageDesc* image, DetectResolutionParams* p) {
    return Recorded("DetectResolution", nullptr, image, p, [&] { return ipcore::DetectResolution(image, p); },
                    [&](const Answer& a) {
                        if (a.detected != iprecorder::kUnset) p->detected = a.detected;
                    });
}

// Grellin_Ex.dll's one entry: thresholds at 128 moved by the level (1 =
// white), so that a test sees the polarity and the arguments.
int32_t __stdcall RecTableBinaEx(const uint8_t* source, int32_t sourceSync, int32_t sourceLength, int32_t r1,
                                 int32_t r2, int32_t width, int32_t length, uint8_t* dest, int32_t destBytes,
                                 int32_t destSync, int32_t level) {
    const int32_t* none = nullptr;
    const int32_t r = Recorded("Table_Bina_Ex", nullptr, nullptr, none,
                               [&] {
                                   if (destBytes < destSync * length || sourceSync % 4) return -2;
                                   for (int32_t y = 0; y < length; ++y)
                                       for (int32_t x = 0; x < width; ++x) {
                                           uint8_t& byte = dest[y * destSync + x / 8];
                                           const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                                           if (source[y * sourceSync + x] >= 128 - level) byte |= bit;
                                           else byte &= static_cast<uint8_t>(~bit);
                                       }
                                   return 1;
                               },
                               NoWrites);
    std::lock_guard<std::mutex> hold(g_lock);
    const int32_t args[11] = {source != nullptr, sourceSync, sourceLength, r1, r2, width, length,
                              dest != nullptr, destBytes, destSync, level};
    std::memcpy(g_calls.back().grellin, args, sizeof args);
    g_calls.back().level = level;
    return r;
}

// The rest do their work unrecorded.
ORV_PASS_ON(GetGammaData, (GammaParams* p), (p))
ORV_PASS_ON(GammaFuncEx, (const IPImageDesc* s, IPImageDesc* d, const GammaParams* p), (s, d, p))
ORV_PASS_ON(EdgeFuncStartEx, (IPImageDesc* d, const IPImageDesc* s, EdgeParams* p), (d, s, p))
ORV_PASS_ON(EdgeFuncContEx, (IPImageDesc* d, const IPImageDesc* s, EdgeParams* p), (d, s, p))
ORV_PASS_ON(EdgeFuncFinishEx, (IPImageDesc* d, const IPImageDesc* s, EdgeParams* p), (d, s, p))
ORV_PASS_ON(EdgeFuncEx, (IPImageDesc* d, const IPImageDesc* s, EdgeParams* p), (d, s, p))
ORV_PASS_ON(CreateEdgeFuncHandle, (EdgeParams* p), (p))
ORV_PASS_ON(ReleaseEdgeFuncHandle, (EdgeParams* p), (p))
ORV_PASS_ON(MaskFilterH, (IPImageDesc* d, const IPImageDesc* s), (d, s))
ORV_PASS_ON(MaskFilterV, (IPImageDesc* d, const IPImageDesc* s), (d, s))
ORV_PASS_ON(ResolutionConvertH, (IPImageDesc* d, const IPImageDesc* s), (d, s))
ORV_PASS_ON(ResolutionConvertV, (IPImageDesc* d, const IPImageDesc* s), (d, s))
ORV_PASS_ON(EraseBackPage, (IPImageDesc* d, const IPImageDesc* s, const EraseBackPageParams* p), (d, s, p))
ORV_PASS_ON(IsColorImage, (const IPImageDesc* i), (i))
ORV_PASS_ON(DetectOutline, (const IPImageDesc* i, OutlineParams* p), (i, p))
ORV_PASS_ON(ImageMask, (IPImageDesc* i, OutlineParams* p), (i, p))
ORV_PASS_ON(ReleaseOutline, (OutlineParams* p), (p))
ORV_PASS_ON(DetectWidth, (const IPImageDesc* i, DetectWidthParams* p), (i, p))
ORV_PASS_ON(DetectSlantAndSizeEx, (IPImageDesc* i, LampParams* p), (i, p))
ORV_PASS_ON(RotateImage, (const IPImageDesc* s, IPImageDesc* d, const RotateImageParams* p), (s, d, p))
ORV_PASS_ON(ColorSaturation, (IPImageDesc* i, const SmoothingParams* p), (i, p))
ORV_PASS_ON(DetectColorMode, (const IPImageDesc* i, DetectColorModeParams* p), (i, p))

}  // extern "C"
