/*
 * Answers the WIA driver interface without a device: the scanner information is fixed apart from
 * the glass size, and scan returns an evenly filled image. set_scanparam stores the record that
 * scan later turns into page settings, using the same helper functions as the real driver.
 */
#include <cstring>

#include "FlatbedDriverForWIA.h"
#include "GlassbedFolder.h"
#include "InfoLog.h"
#include "WiaSettings.h"
#include "orv/EntryGuard.h"

using orv::LogTrace;

namespace glassbed {

namespace {

// The closing 0 ends the list. The array is static, so the pointer handed to callers stays valid.
const int32_t kSimulatorDpi[] = {100, 150, 200, 240, 300, 400, 600, 0};

}  // namespace

CFlatbedDriverForWIASimulator::CFlatbedDriverForWIASimulator()
    : m_param(DefaultWiaScanParam(kDefaultMaxWidth, kDefaultMaxLength)) {}

void CFlatbedDriverForWIASimulator::get_scannerinfo(orv::ORVWIASCANNERINFO* info) {
    orv::Guarded([&] {
        LogTrace("CFlatbedDriverForWIASimulator::get_scannerinfo() start");
        // Only the exact long size is served; any other size leaves the record untouched.
        if (info == nullptr || info->dwSize != orv::kWiaScannerInfoLong) return;
        const int32_t maxWidth = PfsInt(kPfsMaxWidth, kDefaultMaxWidth);
        const int32_t maxLength = PfsInt(kPfsMaxLength, kDefaultMaxLength);
        info->unit = orv::kWiaUnit;
        info->max_width = maxWidth;
        info->max_length = maxLength;
        info->dpi_list = kSimulatorDpi;
        std::memset(info->firmware, 0, sizeof info->firmware);
        std::memset(info->serial, 0, sizeof info->serial);
        // The lengths 7 and 10 count the characters without a terminator; the zeros behind them
        // come from the memset calls above.
        std::memcpy(info->firmware, "1.0.0.0", 7);
        std::memcpy(info->serial, "simulation", 10);
        FillScannerInfoTail(info, maxWidth, maxLength);
        LogTrace("CFlatbedDriverForWIASimulator::get_scannerinfo() end");
    });
}

HRESULT CFlatbedDriverForWIASimulator::set_scanparam(orv::ORVWIASCANPARAM* param) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CFlatbedDriverForWIASimulator::set_scanparam() start");
        if (param == nullptr || param->size != static_cast<int32_t>(orv::kWiaScanParamSize)) return E_INVALIDARG;
        // Only the record's size has been checked; the resolutions are tested in scan.
        m_param = *param;
        LogTrace("CFlatbedDriverForWIASimulator::set_scanparam() end");
        return S_OK;
    });
}

HRESULT CFlatbedDriverForWIASimulator::scan(orv::IOrvImage** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CFlatbedDriverForWIASimulator::scan() start");
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        const orv::ORVWIASCANPARAM& r = m_param;
        const FlatbedScanSettings settings = SettingsOfRecord(r.width, r.height, r.left, r.top, r.xdpi, r.ydpi, r.bpp, 0);
        orv::IOrvImage* image = settings.xres > 0 && settings.yres > 0 ? NewPageImage(settings) : nullptr;
        if (image == nullptr) return E_OUTOFMEMORY;
        size_t bytes = static_cast<size_t>(image->get_sync()) * static_cast<size_t>(image->get_length());
        // One plane takes sync times length bytes, so an image with separate colour planes needs
        // that amount once per sample, three times for 24 bits.
        if (image->is_plane_sequential()) bytes *= static_cast<size_t>(image->get_spp());
        // Only the low byte of the brightness is used: the default of 128 fills the page with
        // 0x80.
        std::memset(image->get_data(), r.brightness & 0xFF, bytes);
        *out = image;
        LogTrace("CFlatbedDriverForWIASimulator::scan() end");
        return S_OK;
    });
}

}  // namespace glassbed
