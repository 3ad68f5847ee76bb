// The libraries the tools load: Retouch.dll and Almanac.dll beside sparrow,
// quillet.dll for pipit (found by name), orvjpeg.dll beside siskin. Every
// entry is required; each holder frees its library when it ends.
#pragma once

#include "ImageLibraries.h"
#include "ToolSharedLibrary.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvRetouch.h"

namespace orv {

class COrvRetouchDll : public COrvDll {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    CreateRetouchFn CreateRetouch = nullptr;
};

class CAlmanacDll : public COrvDll {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    CreateAlmanacFn CreateAlmanac = nullptr;
    CreateInformationStoreFn CreateInformationStore = nullptr;
};

// The image library's bindings of quillet.dll and orvjpeg.dll, with the
// tools' older search for bare names.
using CToolQuilletDll = CQuilletDllWith<CToolDll2>;

class CToolJpegDll final : public COrvJpegEntries<CToolDll2> {
public:
    const char* dll_path(char* buffer) override;
};

}  // namespace orv
