// The recording orvip.dll and Grellin_Ex.dll (IpRecorder.h): the real entries
// of the portable core behind, each call recorded, any entry scriptable, and
// a stand-in mode for tests that want the steps' calls without pixel work.
// The one orvip.dll double of the step tests: the holder tests' copies are
// built from it with fewer names (ip_no_*.def).
#include "IpRecorder.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IpEntries.h"
#include "LibraryRecording.h"

using namespace orv;
using iprecorder::Answer;
using iprecorder::kUnset;
using iprecorder::RecordedCall;

namespace {

// Guards the call list and the script. It is not recursive, so code that holds it must not call
// ScriptOf, CodeOf or Recorded, which lock it themselves.
std::mutex g_lock;
std::vector<RecordedCall> g_calls;
std::map<std::string, Answer> g_script;
bool g_standIn = false;
int32_t g_held = 0;
int32_t g_startLength = kUnset;
int32_t g_finishLength = kUnset;
retouchtest::IpRecording g_recording;  // "Recording": what four entries saw in stand-in mode

// Keeps a fixed 160-byte snapshot of whatever record an entry takes. A shorter record leaves a
// zero tail, a longer one is cut at 160 bytes, and a null record gives all zeros.
template <class Record>
void Copy(uint8_t (&to)[160], const Record* record) {
    std::memset(to, 0, sizeof to);
    if (record) std::memcpy(to, record, sizeof(Record) < sizeof to ? sizeof(Record) : sizeof to);
}
// Entries without a record pass a const void pointer, and void has no size to copy. This
// non-template overload wins the tie against the template for that type.
void Copy(uint8_t (&to)[160], const void*) { std::memset(to, 0, sizeof to); }

// The scripted answer of an entry, if any.
bool ScriptOf(const char* entry, Answer& answer) {
    // The answer is copied out under the lock, so the caller can go on using it after the script
    // changes. An entry with no script leaves the caller's answer untouched.
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = g_script.find(entry);
    if (it == g_script.end()) return false;
    answer = it->second;
    return true;
}

// Stand-in mode's code: the scripted one, else `otherwise` (0 by default).
int32_t CodeOf(const char* entry, int32_t otherwise = 0) {
    // Takes only the result from the script. The other scripted values, such as destLength, have
    // no effect through this path.
    Answer answer;
    if (ScriptOf(entry, answer)) return answer.result;
    return otherwise;
}

// Records one call around its work, its scripted answer or its stand-in.
// Scripted: writes the answer's values through `writes`.
template <class Record, class Work, class Writes, class StandIn>
int32_t Recorded(const char* entry, IPImageDesc* dest, const IPImageDesc* source, Record* record, Work work,
                 Writes writes, StandIn standIn) {
    // Zeroed first, so the name copied below always ends in a null, even when strncpy cuts it, and
    // absent descriptors read as zeros.
    RecordedCall call{};
    std::strncpy(call.entry, entry, sizeof call.entry - 1);
    call.hasDest = dest != nullptr;
    call.hasSource = source != nullptr;
    if (dest) call.dest = *dest;
    if (source) call.source = *source;
    // Taken before the work runs, so it shows what the caller left in the buffer. -1 means no
    // destination or no data, which no real byte (0 to 255) can be mistaken for.
    call.firstByte = dest && dest->data ? dest->data[0] : -1;
    Copy(call.before, record);
    Answer answer;
    if (g_standIn) {
        call.result = standIn();
    } else if (ScriptOf(entry, answer)) {
        // kUnset marks a value the test did not script; the descriptor then keeps the length the
        // caller set.
        if (dest && answer.destLength != kUnset) dest->length = answer.destLength;
        writes(answer);
        call.result = answer.result;
    } else {
        call.result = work();
    }
    Copy(call.after, record);
    call.destLengthAfter = dest ? dest->length : 0;
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back(call);
    return call.result;
}

// For entries whose scripted answer is no more than a result and, where there is a destination,
// its length.
void NoWrites(const Answer&) {}

// An entry with no values to script and nothing to do in stand-in mode.
template <class Record, class Work>
int32_t Plain(const char* entry, IPImageDesc* dest, const IPImageDesc* source, Record* record, Work work) {
    return Recorded(entry, dest, source, record, work, NoWrites, [&] { return CodeOf(entry); });
}

// Adds to the newest record, so it must directly follow the Recorded call it belongs to, with no
// other call recorded in between.
void NoteLevel(int32_t level) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.back().level = level;
}

// Image-only entries take a const descriptor that the record keeps as dest.
IPImageDesc* Shown(const IPImageDesc* image) { return const_cast<IPImageDesc*>(image); }

}  // namespace

extern "C" {

// Puts everything back to real work with no script. The recording is assigned in place, so a
// pointer obtained from Recording() stays valid and sees the fresh values.
void __stdcall RecorderReset() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
    g_script.clear();
    g_standIn = false;
    g_held = 0;
    g_startLength = g_finishLength = kUnset;
    g_recording = retouchtest::IpRecording{};
}
retouchtest::IpRecording* __stdcall Recording() { return &g_recording; }
void __stdcall RecorderStandIn(int32_t on) { g_standIn = on != 0; }
// A null answer removes the entry's script; a second answer for the same entry replaces the first.
void __stdcall RecorderScript(const char* entry, const Answer* answer) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (answer) g_script[entry] = *answer;
    else g_script.erase(entry);
}
int32_t __stdcall RecorderCount() {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int32_t>(g_calls.size());
}
// Returns 1 with the record copied out, or 0 with the caller's record untouched. After three
// calls, the indexes 0 to 2 are valid.
int32_t __stdcall RecorderGet(int32_t index, RecordedCall* call) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (index < 0 || index >= static_cast<int32_t>(g_calls.size())) return 0;
    *call = g_calls[static_cast<size_t>(index)];
    return 1;
}
void __stdcall RecorderHold(int32_t held, int32_t startLength, int32_t finishLength) {
    g_held = held;
    g_startLength = startLength;
    g_finishLength = finishLength;
}
void __stdcall RecorderArea(int32_t x, int32_t y, int32_t width, int32_t length) {
    g_recording.area[0] = x;
    g_recording.area[1] = y;
    g_recording.area[2] = width;
    g_recording.area[3] = length;
}

int32_t __stdcall RecBinalizeRectEx(IPImageDesc* d, const IPImageDesc* s, BinalizeParams* p) {
    return Plain("BinalizeRectEx", d, s, p, [&] { return ipcore::BinalizeRectEx(d, s, p); });
}
int32_t __stdcall RecCreateBinalizeHandle(BinalizeParams* p) {
    return Plain("CreateBinalizeHandle", nullptr, nullptr, p, [&] { return ipcore::CreateBinalizeHandle(p); });
}
int32_t __stdcall RecReleaseBinalizeHandle(BinalizeParams* p) {
    return Plain("ReleaseBinalizeHandle", nullptr, nullptr, p, [&] { return ipcore::ReleaseBinalizeHandle(p); });
}
int32_t __stdcall RecBrightnessToSlicelevel(int32_t level) {
    // A typed null, because the template cannot deduce Record from a bare nullptr. The level is no
    // record, so NoteLevel adds it after the call.
    const int32_t* none = nullptr;
    const int32_t r = Plain("BrightnessToSlicelevel", nullptr, nullptr, none,
                            [&] { return ipcore::BrightnessToSlicelevel(level); });
    NoteLevel(level);
    return r;
}
int32_t __stdcall RecGetGammaData(GammaParams* p) {
    return Plain("GetGammaData", nullptr, nullptr, p, [&] { return ipcore::GetGammaData(p); });
}
int32_t __stdcall RecGammaFuncEx(const IPImageDesc* s, IPImageDesc* d, const GammaParams* p) {
    return Recorded("GammaFuncEx", d, s, p, [&] { return ipcore::GammaFuncEx(s, d, p); }, NoWrites, [&] {
        ++g_recording.gammaCalls;
        g_recording.gammaSource = *s;
        g_recording.gammaDest = *d;
        g_recording.gammaParams = *p;
        if (p->tables[0]) std::memcpy(g_recording.gammaTable0, p->tables[0], 256);
        return CodeOf("GammaFuncEx", g_recording.gammaAnswer);
    });
}
int32_t __stdcall RecEdgeFuncStartEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    return Recorded("EdgeFuncStartEx", d, s, p, [&] { return ipcore::EdgeFuncStartEx(d, s, p); }, NoWrites, [&] {
        const int32_t code = CodeOf("EdgeFuncStartEx");
        if (code == 0) {
            // With a source of 100 lines and 4 held, the destination reports 96. On a non-zero
            // code neither the length nor in_progress changes, so the caller sees a start that
            // never happened.
            d->length = g_startLength != kUnset ? g_startLength : s->length - g_held;
            p->in_progress = 1;
        }
        return code;
    });
}
int32_t __stdcall RecEdgeFuncContEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    return Plain("EdgeFuncContEx", d, s, p, [&] { return ipcore::EdgeFuncContEx(d, s, p); });
}
int32_t __stdcall RecEdgeFuncFinishEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    return Recorded("EdgeFuncFinishEx", d, s, p, [&] { return ipcore::EdgeFuncFinishEx(d, s, p); }, NoWrites, [&] {
        // Read before the length is overwritten, so the fill covers all the lines the caller
        // passed in. With 8 lines in and a finish length of 3, all 8 are filled but 3 are
        // reported.
        const int32_t allocated = d->length;
        if (g_finishLength != kUnset) d->length = g_finishLength;
        std::memset(d->data, 0x5A, static_cast<size_t>(d->sync) * static_cast<size_t>(allocated));
        p->in_progress = 0;
        return CodeOf("EdgeFuncFinishEx");
    });
}
int32_t __stdcall RecEdgeFuncEx(IPImageDesc* d, const IPImageDesc* s, EdgeParams* p) {
    return Plain("EdgeFuncEx", d, s, p, [&] { return ipcore::EdgeFuncEx(d, s, p); });
}
int32_t __stdcall RecCreateEdgeFuncHandle(EdgeParams* p) {
    return Plain("CreateEdgeFuncHandle", nullptr, nullptr, p, [&] { return ipcore::CreateEdgeFuncHandle(p); });
}
int32_t __stdcall RecReleaseEdgeFuncHandle(EdgeParams* p) {
    return Recorded("ReleaseEdgeFuncHandle", nullptr, nullptr, p, [&] { return ipcore::ReleaseEdgeFuncHandle(p); },
                    NoWrites, [&] {
                        p->in_progress = 0;
                        return CodeOf("ReleaseEdgeFuncHandle");
                    });
}
int32_t __stdcall RecMaskFilterH(IPImageDesc* d, const IPImageDesc* s) {
    const void* none = nullptr;
    return Plain("MaskFilterH", d, s, none, [&] { return ipcore::MaskFilterH(d, s); });
}
int32_t __stdcall RecMaskFilterV(IPImageDesc* d, const IPImageDesc* s) {
    const void* none = nullptr;
    return Plain("MaskFilterV", d, s, none, [&] { return ipcore::MaskFilterV(d, s); });
}
int32_t __stdcall RecResolutionConvertH(IPImageDesc* d, const IPImageDesc* s) {
    const void* none = nullptr;
    return Plain("ResolutionConvertH", d, s, none, [&] { return ipcore::ResolutionConvertH(d, s); });
}
int32_t __stdcall RecResolutionConvertV(IPImageDesc* d, const IPImageDesc* s) {
    const void* none = nullptr;
    return Plain("ResolutionConvertV", d, s, none, [&] { return ipcore::ResolutionConvertV(d, s); });
}
int32_t __stdcall RecReduceMoire(IPImageDesc* d, const IPImageDesc* s, ReduceMoireInfo* info) {
    return Recorded("ReduceMoire", d, s, info, [&] { return ipcore::ReduceMoire(d, s, info); },
                    [&](const Answer& a) {
                        if (a.heldLines != kUnset) info->held_lines = a.heldLines;
                        if (a.allocated != kUnset) info->allocated = a.allocated;
                    },
                    [&] { return CodeOf("ReduceMoire"); });
}
int32_t __stdcall RecEraseBackPage(IPImageDesc* d, const IPImageDesc* s, const EraseBackPageParams* p) {
    // Inverts the destination in place without reading the source, so a byte of 0x10 becomes 0xEF.
    // Rows are sync bytes apart, but only width * spp bytes of each change, which leaves the
    // padding alone.
    return Recorded("EraseBackPage", d, s, p, [&] { return ipcore::EraseBackPage(d, s, p); }, NoWrites, [&] {
        for (int32_t y = 0; y < d->length; ++y) {
            uint8_t* line = d->data + static_cast<size_t>(y) * d->sync;
            for (int32_t i = 0; i < d->width * d->spp; ++i) line[i] = static_cast<uint8_t>(~line[i]);
        }
        return CodeOf("EraseBackPage");
    });
}
int32_t __stdcall RecIsColorImage(const IPImageDesc* i) {
    const void* none = nullptr;
    return Plain("IsColorImage", Shown(i), nullptr, none, [&] { return ipcore::IsColorImage(i); });
}
int32_t __stdcall RecDetectOutline(const IPImageDesc* i, OutlineParams* p) {
    return Plain("DetectOutline", Shown(i), nullptr, p, [&] { return ipcore::DetectOutline(i, p); });
}
int32_t __stdcall RecImageMask(IPImageDesc* i, OutlineParams* p) {
    return Plain("ImageMask", i, nullptr, p, [&] { return ipcore::ImageMask(i, p); });
}
int32_t __stdcall RecReleaseOutline(OutlineParams* p) {
    return Plain("ReleaseOutline", nullptr, nullptr, p, [&] { return ipcore::ReleaseOutline(p); });
}
int32_t __stdcall RecDetectWidth(const IPImageDesc* i, DetectWidthParams* p) {
    // The parameters are noted before the area is written over them, so the recording shows what
    // the caller passed in.
    return Recorded("DetectWidth", Shown(i), nullptr, p, [&] { return ipcore::DetectWidth(i, p); }, NoWrites, [&] {
        ++g_recording.detectWidthCalls;
        g_recording.detectWidthImage = *i;
        g_recording.detectWidthParams = *p;
        p->x = g_recording.area[0];
        p->y = g_recording.area[1];
        p->width = g_recording.area[2];
        p->length = g_recording.area[3];
        return CodeOf("DetectWidth", g_recording.detectWidthAnswer);  // success is non-zero
    });
}
int32_t __stdcall RecDetectSlantAndSizeEx(IPImageDesc* i, LampParams* p) {
    return Plain("DetectSlantAndSizeEx", i, nullptr, p, [&] { return ipcore::DetectSlantAndSizeEx(i, p); });
}
// Stand-in mode: the destination gets the source's bytes, each raised by one.
int32_t __stdcall RecRotateImage(const IPImageDesc* s, IPImageDesc* d, const RotateImageParams* p) {
    return Recorded("RotateImage", d, s, p, [&] { return ipcore::RotateImage(s, d, p); }, NoWrites, [&] {
        retouchtest::IpRecording& r = g_recording;
        ++r.rotateCalls;
        // The size of the recording's field decides how much is copied, so the parameters must be
        // at least that large.
        std::memcpy(r.rotateParams, p, sizeof(r.rotateParams));
        if (p->extension) {
            r.rotateExtension = *p->extension;
            if (p->extension->data) r.rotateExtensionData = *p->extension->data;
        }
        // Counted before the loop below overwrites the buffer, so a test can tell whether the
        // caller handed over a cleared destination.
        r.rotateDestNonZero = 0;
        for (int32_t i = 0; i < d->data_size; ++i) r.rotateDestNonZero += d->data[i] != 0;
        // Stops at the smaller of the two sizes. The sum wraps in a byte, so 255 becomes 0.
        for (int32_t i = 0; i < d->data_size && i < s->data_size; ++i) d->data[i] = static_cast<uint8_t>(s->data[i] + 1);
        return CodeOf("RotateImage", r.rotateAnswer);
    });
}
int32_t __stdcall RecColorSaturation(IPImageDesc* i, const SmoothingParams* p) {
    return Plain("ColorSaturation", i, nullptr, p, [&] { return ipcore::ColorSaturation(i, p); });
}
int32_t __stdcall RecBinFilter(IPImageDesc* d, const IPImageDesc* s, const BinFilterParams* p) {
    return Plain("BinFilter", d, s, p, [&] { return ipcore::BinFilter(d, s, p); });
}
int32_t __stdcall RecDetectColorMode(const IPImageDesc* i, DetectColorModeParams* p) {
    return Recorded("DetectColorMode", Shown(i), nullptr, p, [&] { return ipcore::DetectColorMode(i, p); }, NoWrites,
                    [&] {
                        retouchtest::IpRecording& r = g_recording;
                        ++r.colourModeCalls;
                        // Copied before the result is written. The two judges are kept by value,
                        // since the parameters hold only pointers to them.
                        r.colourModeParams = *p;
                        if (p->colour) r.colourJudge = *p->colour;
                        if (p->gray) r.grayJudge = *p->gray;
                        // -1 leaves the caller's result as it was.
                        if (r.colourModeResult != -1) p->result = r.colourModeResult;
                        return CodeOf("DetectColorMode", r.colourModeAnswer);
                    });
}
int32_t __stdcall RecDetectResolution(const IPImageDesc* i, DetectResolutionParams* p) {
    // The image is recorded as the source here, unlike in the other image-only entries, so the
    // record shows no destination and its firstByte is -1.
    return Recorded("DetectResolution", nullptr, i, p, [&] { return ipcore::DetectResolution(i, p); },
                    [&](const Answer& a) {
                        if (a.detected != kUnset) p->detected = a.detected;
                    },
                    [&] { return CodeOf("DetectResolution"); });
}
int32_t __stdcall RecEraseDot(IPImageDesc* d, const IPImageDesc* s, const EraseDotParams* p) {
    return Plain("EraseDot", d, s, p, [&] { return ipcore::EraseDot(d, s, p); });
}

// Grellin_Ex.dll's one entry: thresholds at 128 moved by the level (1 =
// white), so that a test sees the polarity and the arguments.
int32_t __stdcall RecTableBinaEx(const uint8_t* source, int32_t sourceSync, int32_t sourceLength, int32_t r1,
                                 int32_t r2, int32_t width, int32_t length, uint8_t* dest, int32_t destBytes,
                                 int32_t destSync, int32_t level) {
    const auto work = [&] {
        // Refuses before writing anything: the destination must hold all its rows, and source rows
        // must be a multiple of 4 bytes apart.
        if (destBytes < destSync * length || sourceSync % 4) return -2;
        for (int32_t y = 0; y < length; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t& byte = dest[y * destSync + x / 8];
                // The leftmost pixel is the highest bit: x = 10 falls in byte 1 with mask 0x20.
                // Only the pixel's own bit changes, so spare bits after the width keep their old
                // value.
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                // A higher level gives more white. At level 28 the threshold is 100, so a source
                // byte of 100 sets the bit and 99 clears it.
                if (source[y * sourceSync + x] >= 128 - level) byte |= bit;
                else byte &= static_cast<uint8_t>(~bit);
            }
        return 1;
    };
    const int32_t* none = nullptr;
    const int32_t r = Recorded("Table_Bina_Ex", nullptr, nullptr, none, work, NoWrites, work);
    // Recorded has released the lock by now. The arguments go into the newest record, so no other
    // call may be recorded in between.
    std::lock_guard<std::mutex> hold(g_lock);
    // Kept in the order of the entry's parameters, with each pointer reduced to 1 or 0 for present
    // or null.
    const int32_t args[11] = {source != nullptr, sourceSync, sourceLength, r1, r2, width, length,
                              dest != nullptr, destBytes, destSync, level};
    std::memcpy(g_calls.back().grellin, args, sizeof args);
    g_calls.back().level = level;
    return r;
}

}  // extern "C"
