// The last step of a gray or colour page list when the application asks for
// JPEG: the page goes through orvjpeg.dll and a temporary file ("tjp") into
// a JPEG image. When that does not work the page goes on uncompressed.
#pragma once

#include "ImageLibraries.h"
#include "OrvIPModule.h"

namespace orv {

class CJpegCompression2 final : public COrvIPModule {
public:
    CJpegCompression2() : COrvIPModule("CJpegCompression2") {}
    ~CJpegCompression2() override { delete m_dll; }

    // Loads orvjpeg.dll beside this library: -4500 without memory, -4433
    // when it cannot be loaded.
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    COrvJpegDll* m_dll = nullptr;
    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
