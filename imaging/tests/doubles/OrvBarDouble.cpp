// A recording orvbar.dll: keeps a copy of each detection's blocks and
// answers as the test scripted it.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordingDoubles.h"

using namespace orv::bar;
using recording::BarAnswer;
using recording::BarCall;

namespace {

// Plays the barcode library for a test, which scripts answers by call number, runs the code that
// detects and releases, then reads back counts and copies. Calls, answers and texts share one
// index, so the first detection after a reset takes answer 0. Results handed out point into the
// stored answers, so a reset, or a script that grows the list, invalidates them.
std::vector<BarCall> g_calls;
std::vector<BarAnswer> g_answers;
std::vector<std::vector<std::string>> g_texts;
int g_releases = 0;
int g_pending = 0;  // entries handed out and not released

}  // namespace

extern "C" {

void __cdecl BarDoubleReset() {
    g_calls.clear();
    g_answers.clear();
    g_texts.clear();
    g_releases = 0;
    g_pending = 0;
}

void __cdecl BarDoubleScript(int index, const BarAnswer* answer) {
    if (index < 0) return;
    // Gaps are filled with zeroed answers: scripting index 2 first makes three slots, and calls 0
    // and 1 then answer 0 with no entries.
    if (g_answers.size() <= size_t(index)) g_answers.resize(index + 1, BarAnswer{});
    g_answers[index] = *answer;
    g_texts.resize(g_answers.size());
    g_texts[index].clear();
    for (int i = 0; i < answer->count && i < recording::kMaxFound; ++i)
        g_texts[index].push_back(answer->found[i].text ? answer->found[i].text : "");
}

void __cdecl BarDoubleCounts(int* detections, int* releases, int* pending) {
    *detections = static_cast<int>(g_calls.size());
    *releases = g_releases;
    *pending = g_pending;
}

void __cdecl BarDoubleCall(int index, BarCall* call) {
    *call = g_calls.at(size_t(index));
}

int32_t __stdcall OrvBarDetectBarcodeA(DetectParams* params, DetectResult* result) {
    BarCall call{};
    call.params = *params;
    if (params->image) call.image = *params->image;
    call.typeCount = params->type_count;
    for (int i = 0; i < params->type_count && i < recording::kMaxTypes; ++i) call.types[i] = params->types[i];
    const size_t index = g_calls.size();
    g_calls.push_back(call);
    if (index >= g_answers.size()) return 0;
    BarAnswer& answer = g_answers[index];
    if (answer.result != 0) return answer.result;
    // The stored entries still carry the pointers of whoever scripted them, so they are redirected
    // to the double's own strings before being handed out.
    for (int i = 0; i < answer.count; ++i) answer.found[i].text = g_texts[index][i].c_str();
    result->count = answer.count;
    result->found = answer.found;
    g_pending += answer.count;
    return 0;
}

int32_t __stdcall OrvBarReleaseInfoA(DetectResult* result) {
    ++g_releases;
    // Needs the count before it is cleared: releasing three entries takes three off, and releasing
    // the same result again takes off none.
    g_pending -= result->count;
    result->count = 0;
    result->found = nullptr;
    return 0;
}

int32_t __stdcall OrvBarEnabled() { return kErrNotSupported; }
int32_t __stdcall OrvBarGetBarTypeCount() { return kErrNotSupported; }
int32_t __stdcall OrvBarGetBarType(int32_t, void*) { return kErrNotSupported; }
int32_t __stdcall OrvBarSetDialogA(void*, void*) { return kErrNotSupported; }
int32_t __stdcall OrvBarReleaseBarType(void*) { return kErrNotSupported; }

}  // extern "C"
