/*
 * Chooses one pipeline at Init and passes the later calls on to it. Init stores the scan
 * information before anything else, because create_core reads it to make the choice, and then
 * initialises the new pipeline. UnInit drops the pipeline, and from then on both execute calls are
 * refused until Init has run again.
 */
#include "OrvRetouch.h"

#include <new>

#include "BlockProcess.h"
#include "ComAnswer.h"
#include "DetectPageTypeProcess.h"
#include "InfoLog.h"
#include "OrvIPModule.h"
#include "PageProcess.h"
#include "orv/IsisErrors.h"
#include "orv/EntryGuard.h"

namespace orv {

COrvRetouch::~COrvRetouch() { ReleaseInterface(m_core); }

HRESULT STDMETHODCALLTYPE COrvRetouch::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvRetouch});
}

ULONG STDMETHODCALLTYPE COrvRetouch::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE COrvRetouch::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    LogInfo("IMAGE CLASS is released.");
    delete this;
    return 0;
}

int COrvRetouch::create_core() {
    LogTrace("COrvRetouch::create_core() start");
    IOrvRetouch* core = nullptr;
    // The order of the tests matters: a 24-bit scan with page type detection switched on wins even
    // when AV_WINDOWS_NOT_READ is above 0, and the page pipeline takes what neither test claims.
    if (m_info->get_bpp(ALMANAC_SCANNER) == 24 && m_info->get_value(ALMANAC_APP, AV_DETECT_PAGE_TYPE) != 0)
        core = new (std::nothrow) CDetectPageTypeProcess;
    else if (m_info->get_value(ALMANAC_APP, AV_WINDOWS_NOT_READ) > 0)
        core = new (std::nothrow) COrvBlockProcess;
    else
        core = new (std::nothrow) COrvPageProcess;
    if (!core) return isis::kOutOfMemory;
    // The old pipeline goes only once the new one exists, so a second Init that runs out of memory
    // leaves m_core as it was.
    ReleaseInterface(m_core);
    m_core = core;
    LogTrace("COrvRetouch::create_core() end");
    return 0;
}

int STDMETHODCALLTYPE COrvRetouch::Init(IOrvAlmanac* info) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("COrvRetouch::Init() start((1))");
        if (!info) return isis::kBadArgument;
        LogTrace("COrvRetouch::Init() start(1)");
        m_info = info;
        if (int result = create_core(); result != 0) {
            LogTrace("create_core error %d", result);
            return result;
        }
        // A failure here leaves m_core set; UnInit or the destructor releases it.
        if (int result = m_core->Init(info); result != 0) {
            LogTrace("m_core->Init(pDriver, pInfo); error %d", result);
            return result;
        }
        LogTrace("COrvRetouch::Init() end");
        return 0;
    });
}

int STDMETHODCALLTYPE COrvRetouch::UnInit() {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (m_core) m_core->UnInit();
        ReleaseInterface(m_core);
        return 0;
    });
}

int STDMETHODCALLTYPE COrvRetouch::execute_last(IOrvImage** out, IOrvInformationStore* store) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (!out || !m_core) {
            // *out is nulled even on a refused call, so the caller does not pick up an old
            // pointer.
            if (out) *out = nullptr;
            return isis::kBadArgument;
        }
        return m_core->execute_last(out, store);
    });
}

int STDMETHODCALLTYPE COrvRetouch::execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (!m_core || !out) {
            if (out) *out = nullptr;
            return RefuseInput(in, isis::kBadArgument);
        }
        return m_core->execute(in, out, store);
    });
}

}  // namespace orv
