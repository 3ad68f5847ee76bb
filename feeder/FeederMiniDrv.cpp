// FeederMiniDrv (ordinal 100): the ISIS mini driver that the host driver
// passes its tag values and its stack, page and zone events to.
#include <windows.h>

#include <memory>
#include <new>

#include "FeederDriver.h"
#include "FeederLog.h"
#include "FeederMsgQueue.h"
#include "FeederRuntime.h"
#include "HopperModule.h"
#include "TraceTable.h"
#include "orv/EntryGuard.h"

using namespace orv;
using namespace orv::feeder;
using namespace orv::isis;

namespace {

const void* Address(int32_t v) { return reinterpret_cast<const void*>(static_cast<intptr_t>(v)); }

void TraceIn(uint32_t handle, uint32_t message, int32_t p1, int32_t p2) {
    // Checked first so that the trace strings are not built when they would not be logged.
    if (!IsLogEnabled(kLogTrace)) return;
    LogTrace("%s", TraceInLine(message, p1, p2, handle).c_str());
    const std::string detail = TraceDetailLine(message, Address(p1), Address(p2));
    if (!detail.empty()) LogTrace("%s", detail.c_str());
}

void TraceOut(uint32_t message, int32_t p1, int32_t p2, int32_t result) {
    if (!IsLogEnabled(kLogTrace)) return;
    LogTrace("%s", TraceOutLine(message, p1, p2, result).c_str());
    const std::string detail = TraceDetailLine(message, Address(p1), Address(p2));
    if (!detail.empty()) LogTrace("%s", detail.c_str());
}

// Chooses the queue object by the low 16 bits of the message but hands it the full value. Null
// covers both messages that are left out of the queue and a failed allocation; the caller treats
// them alike.
CFeederMsg* MakeMessage(uint32_t message, int32_t p1, int32_t p2) {
    switch (message & 0xFFFF) {
    case PIX_TAG_SET_ASCII:
        return new (std::nothrow) CFeederAsciiMsg(message, p1, p2);
    case PIX_TAG_SET_LONG:
        if (TagOf(p1) == 1690) {  // TAG_WINDOW, whatever the window index
            LogTrace("TAG_WINDOW --> skip.");
            return nullptr;
        }
        return new (std::nothrow) CFeederLongMsg(message, p1, p2);
    case PIX_TAG_SET_RATIONAL:
        return new (std::nothrow) CFeederRationalMsg(message, p1, p2);
    case PIX_DRV_DATA:
        // The count is in the low half of p1 and the wait in the high half: 0x00020005 logs count
        // 5, wait 2.
        LogTrace("PIX_DRV_DATA Count is %d, Wait is %d image ptr is 0x%x", static_cast<int>(p1 & 0xFFFF),
                 static_cast<int>((static_cast<uint32_t>(p1) >> 16) & 0xFFFF), static_cast<unsigned>(p2));
        return nullptr;
    default:
        return new (std::nothrow) CFeederMsg(message, p1, p2);
    }
}

}  // namespace

// Traces each call, queues a message object for it where one is made, then answers it. Queueing
// does not affect the answer: PIX_DRV_GETINST is answered here and everything else by
// PixDefaultHandler, even if the push was refused.
extern "C" int32_t ORV_STDCALL FeederMiniDrv(uint32_t handle, uint32_t message, int32_t p1, int32_t p2) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("mini start");
        TraceIn(handle, message, p1, p2);
        CFeederMsg* msg = MakeMessage(message, p1, p2);
        if (!msg) {
            LogTrace("pMsg is NULL");
        } else {
            LogTrace("g_MsgQueue.Push(pMsg) start");
            std::unique_ptr<CFeederMsg> owned(msg);  // kept by the queue, else given back
            // release() must follow a successful push, or the unique_ptr would delete an object
            // the queue still holds.
            if (g_MsgQueue.Push(msg)) owned.release();
            LogTrace("g_MsgQueue.Push(pMsg) end");
        }
        // Written before the answer is worked out, so the logged 0 is fixed and is not
        // PixDefaultHandler's result.
        TraceOut(message, p1, p2, 0);
        LogTrace("mini end");
        if ((message & 0xFFFF) == PIX_DRV_GETINST) {
            // p2 carries the address of the caller's HINSTANCE; when it is null nothing is stored
            // and the call still returns 0.
            if (p2) *reinterpret_cast<HINSTANCE*>(static_cast<intptr_t>(p2)) = HopperInstance();
            return 0;
        }
        return PixDefaultHandler(handle, message, p1, p2);
    });
}
