// The area information of the scan area dialog: a driver interface that
// answers the area tags (256, 257, 282, 283, 286, 287) from an area kept in
// exact fractions of an inch inside the scanner's maximum, and passes every
// other call to the UI object's driver. The dialog owns it; its reference
// count counts nothing.
#pragma once

#include <windows.h>

#include "AreaModel.h"
#include "orv/OrvSDKDriver.h"

namespace orv::ui {

class COrvUICtrl;

class CAreaInfo final : public IOrvSDKDriverC {
public:
    CAreaInfo() = default;
    CAreaInfo(const CAreaInfo&) = delete;
    CAreaInfo& operator=(const CAreaInfo&) = delete;
    virtual ~CAreaInfo() = default;

    // IUnknown: the object itself for IUnknown; AddRef and Release answer 1.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Slot 3: nothing, 0.
    int STDMETHODCALLTYPE PutBuffer(WORD tag, WORD kind, void* value) override;
    // Slot 4: 784 and 801 through GetLong/SetLong, anything else to the driver.
    int STDMETHODCALLTYPE DrvSend(WORD msg, LONG p1, LONG p2) override;
    // Slots 5 to 9: the UI object's driver's.
    int STDMETHODCALLTYPE DrvSendFeeder(WORD msg, LONG p1, LONG p2) override;
    int STDMETHODCALLTYPE DrvSendFlatbed(WORD msg, LONG p1, LONG p2) override;
    BOOL STDMETHODCALLTYPE IsCancelRequested() override;
    BOOL STDMETHODCALLTYPE IsStopRequested() override;
    BOOL STDMETHODCALLTYPE IsBatchActive() override;

    int GetLong(WORD tag, LONG* out);
    int SetLong(WORD tag, LONG value);

    // Keeps the UI object, reads the resolutions from its driver, then Load.
    void Attach(COrvUICtrl* ui);
    // The maximum and the area from the driver (left and top set to 0 for a
    // moment, so that the maximum is the whole glass).
    void Load();

    COrvUICtrl* ui() const { return m_ui; }
    AreaModel& area() { return m_area; }
    const AreaModel& area() const { return m_area; }

private:
    IOrvSDKDriverC2* Driver() const;

    COrvUICtrl* m_ui = nullptr;
    AreaModel m_area;
};

}  // namespace orv::ui
