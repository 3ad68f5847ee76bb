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

constexpr StatusText kDriverErrorTexts[] = {
    {1, L"Driver in use by another program."},
};

constexpr unsigned kFacilityDevice = 90;
constexpr unsigned kFacilityDriver = 91;

template <size_t N>
const wchar_t* Lookup(const StatusText (&table)[N], uint8_t status) {
    for (const StatusText& row : table)
        if (row.status == status) return row.text;
    return kUnknownError;
}

}  // namespace

const wchar_t* GetDeviceStatusText(uint8_t status) { return Lookup(kDeviceStatusTexts, status); }
const wchar_t* GetDriverErrorText(uint8_t code) { return Lookup(kDriverErrorTexts, code); }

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
