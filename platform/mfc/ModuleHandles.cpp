/*
 * Maps window and font handles to their C++ objects and keeps the state that belongs to single
 * threads. Everything lives in one State, and each function enters its lock for the whole of its
 * work. Permanent objects are registered by their owners and merely pointed to, while borrowed
 * ones belong to the maps here and die in a sweep. Dispatch frames form a linked list through
 * which MarkGone tells running handlers that their object has ended.
 */
#include "ModuleHandles.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

#include "CriticalSectionLock.h"
#include "mfc/Gdi.h"
#include "mfc/Wnd.h"

namespace mfc::handles {

namespace {

// Borrowed objects are swept of dead windows and fonts when their number has
// doubled since the last sweep (and is past this), so a sweep costs O(1) per
// object made.
constexpr size_t kSweepAtLeast = 32;

// A borrowed window object: it never owns or destroys its window.
class CTempWnd : public CWnd {
public:
    explicit CTempWnd(HWND window) { m_hWnd = window; }
    // Clears the handle before the base destructor runs, so that the base finds no window to act
    // on.
    ~CTempWnd() override { m_hWnd = nullptr; }
};

class CTempFont : public CFont {
public:
    explicit CTempFont(HFONT font) { m_hObject = font; }
    // With the handle cleared, CGdiObject's destructor has nothing to delete and the font stays
    // with its owner.
    ~CTempFont() override { m_hObject = nullptr; }
};

struct State {
    State() { InitializeCriticalSection(&lock); }
    ~State() { DeleteCriticalSection(&lock); }

    // A critical section may be entered again by the thread that holds it, so nested calls on one
    // thread do not block.
    CRITICAL_SECTION lock;
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CTempWnd>> tempWindows;
    std::unordered_map<HFONT, std::unique_ptr<CTempFont>> tempFonts;
    size_t windowSweepAt = kSweepAtLeast;
    size_t fontSweepAt = kSweepAtLeast;
    // Keyed by thread id, as is threadStates, so threads creating windows at the same time do not
    // take each other's objects.
    std::map<DWORD, CWnd*> pendingCreate;
    std::map<DWORD, AFX_MODULE_STATE*> threadStates;
    DispatchFrame* frames = nullptr;  // every thread's, innermost first
};

State& TheState() {
    // Built on first use, which lets code that runs during static initialization call in here.
    static State state;
    return state;
}

}  // namespace

CWnd* Permanent(HWND window) {
    if (!window) return nullptr;
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    const auto found = s.permanent.find(window);
    return found == s.permanent.end() ? nullptr : found->second;
}

bool AddPermanent(HWND window, CWnd* object) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    // emplace leaves an existing entry alone, so the first object registered for a window keeps
    // it.
    return s.permanent.emplace(window, object).second;
}

void RemovePermanent(HWND window, const CWnd* object) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    const auto found = s.permanent.find(window);
    // The entry goes only if it still names this object; one made for another object under the
    // same handle stays.
    if (found != s.permanent.end() && found->second == object) s.permanent.erase(found);
}

size_t PermanentCount() {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    return s.permanent.size();
}

CWnd* TemporaryWindow(HWND window) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    if (const auto found = s.tempWindows.find(window); found != s.tempWindows.end()) return found->second.get();
    // With 32 entries the next new window starts a sweep. If 30 are alive, the next sweep comes at
    // 60; if 10 are, at 32, the minimum. A sweep destroys the objects of dead windows, so callers
    // must not keep these pointers for long.
    if (s.tempWindows.size() >= s.windowSweepAt) {
        std::erase_if(s.tempWindows, [](const auto& entry) { return !IsWindow(entry.first); });
        s.windowSweepAt = std::max(kSweepAtLeast, 2 * s.tempWindows.size());
    }
    auto& slot = s.tempWindows[window];
    slot = std::make_unique<CTempWnd>(window);
    return slot.get();
}

CFont* TemporaryFont(HFONT font) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    if (const auto found = s.tempFonts.find(font); found != s.tempFonts.end()) return found->second.get();
    if (s.tempFonts.size() >= s.fontSweepAt) {
        // GetObjectType stands in for IsWindow here: a deleted font's handle no longer reports
        // OBJ_FONT.
        std::erase_if(s.tempFonts, [](const auto& entry) { return GetObjectType(entry.first) != OBJ_FONT; });
        s.fontSweepAt = std::max(kSweepAtLeast, 2 * s.tempFonts.size());
    }
    auto& slot = s.tempFonts[font];
    slot = std::make_unique<CTempFont>(font);
    return slot.get();
}

void SetPendingCreate(CWnd* object) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    if (object) s.pendingCreate[GetCurrentThreadId()] = object;
    else s.pendingCreate.erase(GetCurrentThreadId());
}

CWnd* TakePendingCreate() {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    const auto found = s.pendingCreate.find(GetCurrentThreadId());
    if (found == s.pendingCreate.end()) return nullptr;
    CWnd* object = found->second;
    // Taken out as it is handed over, so a second window made by the same call does not get the
    // same object.
    s.pendingCreate.erase(found);
    return object;
}

void PushFrame(DispatchFrame* frame) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    // Sets just the link. The caller fills in object and objectGone, and must keep the frame alive
    // until PopFrame.
    frame->outer = s.frames;
    s.frames = frame;
}

void PopFrame(DispatchFrame* frame) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    // Frames end in their own thread's order, but threads interleave.
    for (DispatchFrame** link = &s.frames; *link; link = &(*link)->outer) {
        // link is the address of the pointer that leads to the frame, so the head and a middle
        // frame are unlinked the same way. If the list is A2, B1, A1 and thread B finishes first,
        // A2 then links to A1.
        if (*link == frame) {
            *link = frame->outer;
            return;
        }
    }
}

void MarkGone(const CWnd* object) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    for (DispatchFrame* frame = s.frames; frame; frame = frame->outer) {
        // Does not stop at the first match: nested messages can give one object several frames.
        if (frame->object == object) frame->objectGone = true;
    }
}

AFX_MODULE_STATE* ThreadState() {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    const auto found = s.threadStates.find(GetCurrentThreadId());
    return found == s.threadStates.end() ? nullptr : found->second;
}

void SetThreadState(AFX_MODULE_STATE* state) {
    State& s = TheState();
    orv::CriticalSectionLock lock(s.lock);
    // Null erases the entry. Windows reuses thread ids, so an entry left behind could be picked up
    // by a later thread.
    if (state) s.threadStates[GetCurrentThreadId()] = state;
    else s.threadStates.erase(GetCurrentThreadId());
}

}  // namespace mfc::handles
