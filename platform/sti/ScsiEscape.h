// Escape 0x8010: one SCSI command carried to the device through its device
// file (the USB still-image driver's "\\.\USBSCANn"), as the still-image
// driver's protocol has it: the command block, the data phase, the status
// byte, and REQUEST SENSE on the same handle after CHECK CONDITION.
#pragma once

#include <windows.h>

#include <string>

namespace orv::sti {

// in: StiScsiRequest, then the data to the device; out: StiScsiReply, then
// the data from the device. S_OK when the exchange went through (the reply
// holds the device's status and sense); E_INVALIDARG for a request the
// protocol cannot carry or buffers too small for it; the Win32 error of a
// failing open, write or read otherwise.
HRESULT RunScsiEscape(const std::wstring& deviceFile, const void* in, DWORD inSize, void* out, DWORD outSize,
                      DWORD* outUsed);

}  // namespace orv::sti
