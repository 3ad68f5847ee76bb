#include "ErrorTexts.h"

#include <string>

#include "mfc/afxwin.h"

namespace heron {

namespace {

constexpr const wchar_t* kUnknownError = L"unknown error";

struct StatusText {
    uint8_t status;
    const wchar_t* text;
};

// Looked up in this order.
constexpr StatusText kDeviceStatusTexts[] = {
    {179, L"Scanner is locked. Turn off the lock switch."},
    {1, L"No Devices Found"},
    {7, L"calibration error"},
    {155, L"No Devices Found"},
};

// What a failed firmware write adds, by the driver's error number for what
// the unit reported: a refusal of the data (ILLEGAL REQUEST: the sense key's
// own number, an invalid field in the block or the data, a wrong length) or
// a transfer that broke off (device gone, short or failed read or write).
constexpr const wchar_t* kImageRefused =
    L"The unit refused the image: the file is damaged or is not firmware for this unit. Load an undamaged "
    L"firmware file.";
constexpr const wchar_t* kUnitLost =
    L"The connection to the unit broke off during the write. Check the unit's cable and power, then load the "
    L"file again.";
constexpr StatusText kFirmwareStatusTexts[] = {
    {116, kImageRefused}, {117, kImageRefused}, {118, kImageRefused}, {119, kImageRefused},
    {151, kImageRefused}, {129, kUnitLost},     {157, kUnitLost},     {163, kUnitLost},
    {250, kUnitLost},
};

constexpr StatusText kDriverErrorTexts[] = {
    {1, L"Driver in use by another program."},
};

constexpr unsigned kFacilityDevice = 90;
constexpr unsigned kFacilityDriver = 91;

template <size_t N>
const wchar_t* Lookup(const StatusText (&table)[N], uint8_t status, const wchar_t* otherwise = kUnknownError) {
    for (const StatusText& row : table)
        if (row.status == status) return row.text;
    return otherwise;
}

}  // namespace

const wchar_t* GetDeviceStatusText(uint8_t status) { return Lookup(kDeviceStatusTexts, status); }
const wchar_t* GetDriverErrorText(uint8_t code) { return Lookup(kDriverErrorTexts, code); }
const wchar_t* GetFirmwareStatusText(uint8_t status) {
    return Lookup(kFirmwareStatusTexts, status, GetDeviceStatusText(status));
}

std::wstring ComErrorText(HRESULT hr) {
    const unsigned facility = (static_cast<uint32_t>(hr) >> 16) & 0x1FFF;
    const uint8_t low = static_cast<uint8_t>(hr & 0xFF);
    if (facility == kFacilityDevice) return GetDeviceStatusText(low);
    if (facility == kFacilityDriver) return GetDriverErrorText(low);
    return mfc::CComError(hr).ErrorMessage();
}

void ShowComError(const mfc::CComError& error) {
    const std::wstring text = ComErrorText(error.Error());
    mfc::AfxMessageBox(text.c_str(), MB_OK);
}

}  // namespace heron
