/*
 * Answers the driver messages sent to the doubles from fields and scripted queues that a test
 * fills beforehand. Button reads, page tests, manual feed writes and sleeps are counted or
 * recorded on the way, so a test can check what was asked as well as what came back. Messages and
 * tags outside the few handled here get an error code rather than a silent 0.
 */
#include "PanelDoubles.h"

#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"

namespace orvtest {

namespace {

constexpr WORD TagOf(LONG p1) { return static_cast<WORD>(p1 & 0xFFFF); }

template <typename T>
T* Out(LONG p2) {
    return reinterpret_cast<T*>(static_cast<LONG_PTR>(p2));
}

constexpr int kUnknownTag = -4502;

}  // namespace

int CPanelAdapterDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    if (msg != orv::isis::PIX_TAG_GET_LONG) return -4433;
    auto found = tags.find(TagOf(p1));
    if (found == tags.end()) return kUnknownTag;
    *Out<LONG>(p2) = found->second;
    return 0;
}

int ButtonScript::Read(LONG* value) {
    ++readCount;
    // A failing read is still counted, but it leaves both the script and *value as they were.
    if (buttonError != 0) return buttonError;
    *value = 0;
    if (!reads.empty()) {
        *value = reads.front();
        reads.pop_front();
    }
    return 0;
}

int CPanelFeederDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    using namespace orv::isis;
    if (msg == PIX_DRV_STACK) {
        ++stackTests;
        if (p1 != 1) return -4433;
        if (stackError != 0) return stackError;
        LONG answer = kStackNoPage;
        if (!stack.empty()) {
            answer = stack.front();
            stack.pop_front();
        }
        *Out<LONG>(p2) = answer;
        return 0;
    }
    if (msg == PIX_TAG_SET_LONG && TagOf(p1) == TAG_MANUALFEED) {
        manualFeed = p2;
        manualFeedWrites.push_back(p2);
        return 0;
    }
    if (msg != PIX_TAG_GET_LONG) return -4433;
    switch (TagOf(p1)) {
    case TAG_USER23: return buttons.Read(Out<LONG>(p2));
    case TAG_PANEL_CANCEL_CALLBACK: *Out<LONG>(p2) = cancelFunction; return 0;
    case TAG_MANUALFEED: *Out<LONG>(p2) = manualFeed; return 0;
    default: return kUnknownTag;
    }
}

int CPanelFlatbedDouble::DrvSend(WORD msg, LONG p1, LONG p2) {
    if (msg == orv::isis::PIX_TAG_GET_LONG && TagOf(p1) == orv::isis::TAG_USER23) return buttons.Read(Out<LONG>(p2));
    return kUnknownTag;
}

void CFakeTimeSource::Sleep(DWORD milliseconds) {
    // Recorded and added to the clock before the hook runs, so the hook gets 1 for the first sleep
    // and already sees the later time.
    sleeps.push_back(milliseconds);
    now += milliseconds;
    if (onSleep) onSleep(sleeps.size());
}

}  // namespace orvtest
