// The texts the service tool shows for its own results, and its error box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace mfc {
class CComError;
}

namespace heron {

const wchar_t* GetDeviceStatusText(uint8_t status);
const wchar_t* GetDriverErrorText(uint8_t code);
// For a failed firmware write, by the status in the driver's one-byte form:
// the unit's refusal of the image or the lost connection, else the device text.
const wchar_t* GetFirmwareStatusText(uint8_t status);

// The text for `hr`: the two tables for facilities 90 and 91, else the system's.
std::wstring ComErrorText(HRESULT hr);
// A box with that text, an OK button and the application's title.
void ShowComError(const mfc::CComError& error);

}  // namespace heron
