// The image processing library's contract (Retouch.dll): the processing object
// that turns a scanned page into the page the application asked for, and the
// out-of-process form of the same work.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "orv/Abi.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvImage.h"
#include "orv/OrvInformationStore.h"

namespace orv {

// {5E0F2B7C-9A41-4C3D-8E6B-1D27F4A9C053}
inline constexpr IID IID_IOrvRetouch = {
    0x5E0F2B7C, 0x9A41, 0x4C3D, {0x8E, 0x6B, 0x1D, 0x27, 0xF4, 0xA9, 0xC0, 0x53}};

struct IOrvRetouch : IUnknown {
    // slot 3: chooses the pipeline for the page that the scan information describes
    ORV_METHOD(int) Init(IOrvAlmanac* scanInformation) = 0;
    ORV_METHOD(int) UnInit() = 0;  // slot 4
    // slot 5: the end of a page in band mode; at most one image per call
    ORV_METHOD(int) execute_last(IOrvImage** out, IOrvInformationStore* store) = 0;
    // slot 6: takes over *in (set to null); *out receives one reference (may be null)
    ORV_METHOD(int) execute(IOrvImage** in, IOrvImage** out, IOrvInformationStore* store) = 0;
};

// Retouch.dll exports.
using CreateRetouchFn = HRESULT(ORV_STDCALL*)(IOrvRetouch** out);
// Takes over *source (set to null); on success *result holds one reference to
// the list of result images. 0 or a negative code.
using OutprocessExecuteFn = int(ORV_STDCALL*)(IOrvEnumImage** source, IOrvEnumImage** result,
                                              IOrvAlmanac* scanInformation, IOrvInformationStore* store);

}  // namespace orv
