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

// The text for `hr`: the two tables for facilities 90 and 91, else the system's.
std::wstring ComErrorText(HRESULT hr);
// A box with that text, an OK button and the application's title.
void ShowComError(const mfc::CComError& error);

}  // namespace heron
