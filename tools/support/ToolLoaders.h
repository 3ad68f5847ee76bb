// The libraries the tools load: Retouch.dll and Almanac.dll beside sparrow,
// quillet.dll for pipit (found by name), orvjpeg.dll beside siskin. Every
// entry is required; each holder frees its library when it ends.
#pragma once

#include "ToolSharedLibrary.h"
#include "orv/OrvAlmanac.h"
#include "orv/OrvInformationStore.h"
#include "orv/OrvJpegApi.h"
#include "orv/OrvRetouch.h"
#include "orv/QuilletApi.h"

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

class CQuilletDll : public CToolDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    quillet::RmSlantFn rm_slant = nullptr;
    quillet::GetSlantFn get_slant = nullptr;
    quillet::GetWidthFn rms_getwidth = nullptr;
    quillet::GetHeightFn rms_getheight = nullptr;
    quillet::ModeSetFn rms_modeset = nullptr;
    quillet::GetInfoFn rms_getinfo = nullptr;
};

class COrvJpegDll : public CToolDll2 {
public:
    int32_t resolve() override;
    const char* dll_path(char* buffer) override;
    jpeg::SaveJpegFn save_JPEG = nullptr;
};

}  // namespace orv
