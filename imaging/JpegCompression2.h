// The last step of a gray or colour page list when the application asks for
// JPEG: the page goes through orvjpeg.dll and a temporary file ("tjp") into
// a JPEG image. When that does not work the page goes on uncompressed.
#pragma once

#include <string>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class CJpegImg;

// What the JPEG steps note of a page for its JPEG image.
struct JpegPageShape {
    int32_t width, length, sync, xres, yres, spp, bps;
};

// The JPEG file an encoder left, as a new JPEG image of the page's shape; null
// (logged with the "JpegCompression" source name) when it cannot be read, is
// empty or does not start like a JPEG, or without memory.
CJpegImg* ReadJpegImage(const std::string& fileName, const JpegPageShape& shape);

class CJpegCompression2 final : public COrvIPModule {
public:
    CJpegCompression2() : COrvIPModule("CJpegCompression2") {}

    // Loads orvjpeg.dll beside this library: -4500 without memory, -4433
    // when it cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<COrvJpegDll> m_dll;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
