// The objects built on the stack that let the core run the kit's own steps:
// the life-cycle invoker (one per NewDriver, StartDriver or EndDriver) and the
// default handling of one message. Each runs the kit at most once.
#pragma once

#include <cstdint>

#include "orv/IsisCore.h"

namespace orv::pxn {

class SDK_DRIVERC;

class CBaseDriverCallBack : public IOrvDriverBaseCallBack {
public:
    explicit CBaseDriverCallBack(SDK_DRIVERC* driver) : m_pDriver(driver) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE NewDriver() override;
    int STDMETHODCALLTYPE StartDriver() override;
    int STDMETHODCALLTYPE EndDriver() override;

private:
    template <typename Step>
    int RunOnce(Step step);

    SDK_DRIVERC* m_pDriver;
    bool m_bCalled = false;  // shared by the three steps
};

class CBaseHandleMessageCallBack : public IOrvSDKDriverCCallBack {
public:
    // args: the four arguments as the kit delivered them (driver handle first).
    CBaseHandleMessageCallBack(SDK_DRIVERC* driver, const int32_t* args) : m_pDriver(driver), m_args(args) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    int STDMETHODCALLTYPE HandleMessage(WORD msg, LONG p1, LONG p2) override;

private:
    SDK_DRIVERC* m_pDriver;
    const int32_t* m_args;
    bool m_bCalled = false;
};

}  // namespace orv::pxn
