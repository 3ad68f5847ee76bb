/*
 * Stands between the scan area dialog and the scanner driver. Long reads and writes of a tag that
 * the area model takes are settled in m_area, and other messages go on to the UI object's driver.
 * Attach has to come first: it stores the UI object that Driver() looks through, reads the
 * resolutions and then has Load fill in the maximum and the current area. Changes made later
 * through SetLong stay in m_area when the model accepts them, so the driver does not see them from
 * here.
 */
#include "AreaInfo.h"

#include "Functions.h"
#include "InfoLog.h"
#include "UICtrl.h"
#include "orv/IsisMessages.h"

namespace orv::ui {

namespace {

constexpr const char* kUnit = "AreaInfo";
// Given as a choice index, this asks the driver for the largest value of a tag instead of a
// numbered entry.
constexpr int kMaximumIndex = -2;

}  // namespace

IOrvSDKDriverC2* CAreaInfo::Driver() const { return m_ui ? m_ui->driver() : nullptr; }

HRESULT STDMETHODCALLTYPE CAreaInfo::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    return S_OK;
}

int STDMETHODCALLTYPE CAreaInfo::PutBuffer(WORD, WORD, void*) { return 0; }

int STDMETHODCALLTYPE CAreaInfo::DrvSend(WORD msg, LONG p1, LONG p2) {
    if (msg == isis::PIX_TAG_GET_LONG)
        return GetLong(static_cast<WORD>(p1), reinterpret_cast<LONG*>(static_cast<INT_PTR>(p2)));
    if (msg == isis::PIX_TAG_SET_LONG) return SetLong(static_cast<WORD>(p1), p2);
    return ui::DrvSend(Driver(), msg, p1, p2);
}

int STDMETHODCALLTYPE CAreaInfo::DrvSendFeeder(WORD msg, LONG p1, LONG p2) {
    IOrvSDKDriverC2* driver = Driver();
    return driver ? driver->DrvSendFeeder(msg, p1, p2) : kNoDriver;
}

int STDMETHODCALLTYPE CAreaInfo::DrvSendFlatbed(WORD msg, LONG p1, LONG p2) {
    IOrvSDKDriverC2* driver = Driver();
    return driver ? driver->DrvSendFlatbed(msg, p1, p2) : kNoDriver;
}

BOOL STDMETHODCALLTYPE CAreaInfo::IsCancelRequested() {
    IOrvSDKDriverC2* driver = Driver();
    return driver ? driver->IsCancelRequested() : FALSE;
}

BOOL STDMETHODCALLTYPE CAreaInfo::IsStopRequested() {
    IOrvSDKDriverC2* driver = Driver();
    return driver ? driver->IsStopRequested() : FALSE;
}

BOOL STDMETHODCALLTYPE CAreaInfo::IsBatchActive() {
    IOrvSDKDriverC2* driver = Driver();
    return driver ? driver->IsBatchActive() : FALSE;
}

// The model is asked first and the driver only for a tag the model does not hold. For a tag it
// does hold, a null `out` is accepted and still answers 0.
int CAreaInfo::GetLong(WORD tag, LONG* out) {
    if (const auto value = m_area.Get(tag)) {
        if (out) *out = *value;
        return 0;
    }
    return ui::DrvSend(Driver(), isis::PIX_TAG_GET_LONG, tag, static_cast<LONG>(reinterpret_cast<INT_PTR>(out)));
}

// Answers 0 on both paths; the driver's own return code is not passed on.
int CAreaInfo::SetLong(WORD tag, LONG value) {
    if (!m_area.Set(tag, value)) ui::DrvSend(Driver(), isis::PIX_TAG_SET_LONG, tag, value);
    return 0;
}

void CAreaInfo::Attach(COrvUICtrl* ui) {
    m_ui = ui;
    IOrvSDKDriverC2* driver = Driver();
    Rational x{1, 0}, y{1, 0};
    GetTagRational(driver, isis::TAG_XRESOLUTION, &x);
    GetTagRational(driver, isis::TAG_YRESOLUTION, &y);
    // A resolution that cannot be read, or reads below 1, counts as 1 dpi.
    m_area.xResolution = AreaModel::ResolutionOf(x);
    m_area.yResolution = AreaModel::ResolutionOf(y);
    // Comes after both resolutions are stored, because Load hands over pixel counts that the model
    // keeps as inches: at 300 dpi, 2550 pixels stand for 8.5 inches.
    Load();
}

void CAreaInfo::Load() {
    IOrvSDKDriverC2* driver = Driver();
    // The offsets are saved before they are set to 0, since the steps below must put the driver
    // back as it was.
    const LONG x = GetTagLong(driver, isis::TAG_XPOSITION);
    const LONG y = GetTagLong(driver, isis::TAG_YPOSITION);
    SetTagLong(driver, isis::TAG_XPOSITION, 0);
    SetTagLong(driver, isis::TAG_YPOSITION, 0);
    const LONG maxWidth = GetChoiceLong(driver, isis::TAG_IMAGEWIDTH, kMaximumIndex);
    const LONG maxLength = GetChoiceLong(driver, isis::TAG_IMAGELENGTH, kMaximumIndex);
    // A missing maximum is only logged; loading goes on and the model is given the figures as
    // read.
    if (maxWidth <= 0 || maxLength <= 0)
        LogError("no maximum area %ld x %ld %s %d", static_cast<long>(maxWidth), static_cast<long>(maxLength), kUnit,
                 __LINE__);
    m_area.SetMaximum(maxWidth, maxLength);
    SetTagLong(driver, isis::TAG_XPOSITION, x);
    SetTagLong(driver, isis::TAG_YPOSITION, y);
    // Read once the offsets are back in place, so that all four numbers describe the same area.
    const LONG width = GetTagLong(driver, isis::TAG_IMAGEWIDTH);
    const LONG length = GetTagLong(driver, isis::TAG_IMAGELENGTH);
    m_area.SetFromPixels(x, y, width, length);
}

}  // namespace orv::ui
