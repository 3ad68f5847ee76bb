// The rules that turn a window's tags into the scan information's switches.
// Each reads through the feeder-side tag readers and traces its start and end.
#pragma once

#include <unknwn.h>

#include <cstdint>

namespace orv::values {

int32_t EraseBackPage(IUnknown* driver);   // level << 16 | on; 0x10000 when off
int32_t ReduceMoire(IUnknown* driver);     // 0, 1 or 2
int32_t DetectPageType(IUnknown* driver);  // from the host core when it is loaded
int32_t Orientation(IUnknown* driver);     // 0 to 4
int32_t Deskew(IUnknown* driver);          // 0, 1 or 2
int32_t Switch(IUnknown* driver, uint16_t tag);  // 1 when the tag is non-zero
int32_t BarcodeType(IUnknown* driver);     // bits of every listed symbology
int32_t DropOut(IUnknown* driver);         // 1, 2 or 3, else 0
int32_t EnhanceColor(IUnknown* driver);    // 1, 2 or 3, else 0
int32_t TextEnhanced(IUnknown* driver);    // 0, 1 or 2
// 1 when the dither name differs from the translated "None".
int32_t Dither(IUnknown* driver);

// The barcode type bit of one listed symbology (0 for an unknown one).
int32_t BarcodeTypeBit(int32_t symbology);

}  // namespace orv::values
