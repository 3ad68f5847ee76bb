// Doubles of what the panel scan control talks to: the driver adapter (the
// kit's tags 2140 and 2177, the kit's cancel flag), the feeder and the
// flatbed wrapper (button bits, page on the feeder, manual feed, the host
// driver's cancel function), and a clock that moves only when slept on.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TimeSource.h"
#include "orv/IsisCore.h"

namespace orvtest {

// Reference counting without deletion: the doubles live in the test.
template <typename Interface>
class CCountedDouble : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    LONG refs = 1;
};

class CPanelAdapterDouble final : public CCountedDouble<orv::IOrvSDKDriverC2> {
public:
    std::map<WORD, LONG> tags;  // the kit's tag store: PIX_TAG_GET_LONG answers
    bool cancelRequested = false;

    int STDMETHODCALLTYPE PutBuffer(WORD, WORD, void*) override { return 0; }
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFeeder(WORD, LONG, LONG) override { return -4433; }
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD, LONG, LONG) override { return -4433; }
    BOOL STDMETHODCALLTYPE IsCancelRequested() override { return cancelRequested ? TRUE : FALSE; }
    BOOL STDMETHODCALLTYPE IsStopRequested() override { return FALSE; }
    BOOL STDMETHODCALLTYPE IsBatchActive() override { return TRUE; }
    int STDMETHODCALLTYPE Reserved10(LONG, LONG) override { return 0; }
    int STDMETHODCALLTYPE Reserved11(LONG) override { return 0; }
};

// The button bits of tag 1818, one value per read (0 once the script ends);
// a read answering buttonError fails.
struct ButtonScript {
    std::deque<LONG> reads;
    int buttonError = 0;
    int readCount = 0;

    int Read(LONG* value);
};

class CPanelFeederDouble final : public CCountedDouble<orv::IOrvHopper> {
public:
    ButtonScript buttons;
    std::deque<LONG> stack;     // PIX_DRV_STACK answers, one per test; 1 once the script ends
    int stackError = 0;         // PIX_DRV_STACK fails with this
    LONG cancelFunction = 0;    // tag 2176
    LONG manualFeed = 0;        // tag 4193
    std::vector<LONG> manualFeedWrites;
    int stackTests = 0;

    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}
};

class CPanelFlatbedDouble final : public CCountedDouble<orv::IOrvGlassbed> {
public:
    ButtonScript buttons;

    int STDMETHODCALLTYPE Init(IUnknown*) override { return 0; }
    void STDMETHODCALLTYPE UnInit() override {}
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    void STDMETHODCALLTYPE GetInfo(orv::ORVDEVICEINFO*) override {}
};

// Sleeping moves the clock; a hook sees every sleep (the number of sleeps
// so far) and can press buttons or cancel.
class CFakeTimeSource final : public orv::core::ITimeSource {
public:
    DWORD TickCount() override { return now; }
    void Sleep(DWORD milliseconds) override;

    DWORD now = 100000;
    std::vector<DWORD> sleeps;
    std::function<void(size_t)> onSleep;
};

// Puts a time source in place for the life of the holder.
class CTimeSourceHolder {
public:
    explicit CTimeSourceHolder(orv::core::ITimeSource* source) { orv::core::SetCoreTimeSource(source); }
    ~CTimeSourceHolder() { orv::core::SetCoreTimeSource(nullptr); }
};

}  // namespace orvtest
