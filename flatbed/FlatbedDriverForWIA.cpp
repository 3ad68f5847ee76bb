/*
 * Scans one flatbed page on the caller's thread, from a stored scan record to a finished image.
 * Init creates the device object, runs the feeder check (which may take a named mutex) and loads
 * the two DLLs, so it has to come before set_scanparam and scan. set_scanparam keeps a record that
 * passed its tests in m_param; scan wraps that record in an adapter, lets the Almanac object turn
 * it into page settings, reads the page from the unit and passes it through Retouch. The mutex
 * stays held between pages and is given back by Uninit, the destructor or the next Lock.
 */
#include "FlatbedDriverForWIA.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "ComRef.h"
#include "EveryoneSyncSecurity.h"
#include "GlassbedFolder.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "PFSDll.h"
#include "SDKDriverCForWia.h"
#include "WiaSettings.h"
#include "orv/ScannerInfo.h"
#include "orv/EntryGuard.h"

using orv::LogError;
using orv::LogTrace;

namespace glassbed {

namespace {

constexpr const char* kSourceName = "FlatbedDriverForWIA";
constexpr int kLineCoreLoad = 563;
constexpr int kLineScannerInformation = 570;
constexpr int kLineScanParamSize = 790;
constexpr const char* kMutexPrefix = "ORV_SVC_MUTEX_";
constexpr int kMutexNameChars = 256;
constexpr DWORD kMutexWaitMs = 500;
// Used as the result when a DLL entry pointer is null, so that an unbound entry takes the same
// path as a failed call: as an int32_t the value is negative and every hr < 0 test catches it.
constexpr int32_t kUnboundEntry = static_cast<int32_t>(0x8007007F);  // ERROR_PROC_NOT_FOUND
constexpr size_t kFirmwareChars = 8;  // the device object's text: at most 7 characters
constexpr size_t kSerialChars = 24;

// The glass size from PFS.ini, in 1/1200 inch.
int32_t MaxWidth() { return PfsInt(kPfsMaxWidth, kDefaultMaxWidth); }
int32_t MaxLength() { return PfsInt(kPfsMaxLength, kDefaultMaxLength); }

}  // namespace

// A window that ends exactly on the glass edge passes, and so does one of zero width or height.
// The sums need 64 bits: left 2147483000 plus width 1000 is 2147484000, which would overflow an
// int32_t instead of failing the comparison.
bool RecordOnGlass(const orv::ORVWIASCANPARAM& r, int32_t maxWidth, int32_t maxLength) {
    const bool dpi = r.xdpi > 0 && r.xdpi <= kWiaMaxDpi && r.ydpi > 0 && r.ydpi <= kWiaMaxDpi;
    return dpi && r.left >= 0 && r.top >= 0 && r.width >= 0 && r.height >= 0 &&
           static_cast<int64_t>(r.left) + r.width <= maxWidth && static_cast<int64_t>(r.top) + r.height <= maxLength;
}

// The values are positional, so they have to follow the record's field order. The size stored here
// is the one set_scanparam demands of a caller's record.
orv::ORVWIASCANPARAM DefaultWiaScanParam(int32_t width, int32_t height) {
    return {static_cast<int32_t>(orv::kWiaScanParamSize), width, height, 0, 0, 300, 300, 8, 128, 4};
}

// A depth of 24 becomes 3 samples of 8 bits and a depth of 1 becomes 1 sample of 1 bit. Any other
// depth falls to 1 sample of 8 bits, so a value of 16 would give an 8-bit grey page.
FlatbedScanSettings SettingsOfRecord(int32_t width, int32_t height, int32_t left, int32_t top, int32_t xdpi,
                                     int32_t ydpi, int32_t bpp, int32_t back) {
    return {width, height, left, top, xdpi, ydpi, bpp == 24 ? 3 : 1, bpp == 1 ? 1 : 8, back, orv::kWiaUnit};
}

// Pixels are length times resolution divided by unit, rounded down: with a unit of 1200, a width
// of 10201 at 300 dpi gives 2550 pixels. The product is formed in 64 bits so that it cannot
// overflow before the division. The unit must not be 0; both callers pass kWiaUnit and test the
// resolutions first.
orv::IOrvImage* NewPageImage(const FlatbedScanSettings& s) {
    orv::ImageInfo info;
    info.width = static_cast<int32_t>(static_cast<int64_t>(s.width) * s.xres / s.unit);
    info.length = static_cast<int32_t>(static_cast<int64_t>(s.length) * s.yres / s.unit);
    info.xres = s.xres;
    info.yres = s.yres;
    info.bpp = s.spp * s.bps;
    return orv::create_image(info);
}

// Calibration comes before the start, so its failure leaves no scan to end and returns directly. A
// failed scan_start is followed by scan_end, which stops the unit if it counts as scanning and
// resets the page state.
HRESULT CalibrateAndStart(CFlatbedScanner& device) {
    int result = device.calibration();
    if (result != 0) {
        LogError("m_lld->calibration() error %d", result);
        return E_FAIL;
    }
    result = device.scan_start();
    if (result != 0) {
        LogError("m_lld->scan_start() error %d", result);
        device.scan_end();
        return E_FAIL;
    }
    return S_OK;
}

// scan_end runs exactly once on either path. After a failed read its own result is dropped,
// because the read error already decides the answer.
HRESULT ReadAndEnd(CFlatbedScanner& device, orv::IOrvImage* image, bool turned) {
    int result = turned ? device.backward_read(image) : device.read(image);
    if (result != 0) {
        LogError("m_lld->backward_read() error %d", result);
        device.scan_end();
        return E_FAIL;
    }
    result = device.scan_end();
    if (result != 0) {
        LogError("m_pflatbed->scan_end() error %d", result);
        return E_FAIL;
    }
    return S_OK;
}

// The window, resolution, brightness and contrast announced here equal those of
// DefaultWiaScanParam, so change both together. The writes lie beyond the short form of the
// record, which is why callers first make sure that dwSize covers the long one.
void FillScannerInfoTail(orv::ORVWIASCANNERINFO* info, int32_t maxWidth, int32_t maxLength) {
    info->value60 = 768;
    info->value64 = 768;
    info->default_width = maxWidth;
    info->default_height = maxLength;
    info->default_left = 0;
    info->default_top = 0;
    info->default_xdpi = 300;
    info->default_ydpi = 300;
    info->default_bpp = 1;
    info->default_brightness = 128;
    info->default_contrast = 4;
    info->value108 = 1;
    info->value112 = 1;
    info->value116 = 0;
    info->value120 = 0;
    info->value124 = 1;
    info->value128 = 1;
}

// A full-glass record is in place from the start, so scan has something to work from even when
// set_scanparam was not called.
CFlatbedDriverForWIA::CFlatbedDriverForWIA() : m_param(DefaultWiaScanParam(MaxWidth(), MaxLength())) {}

// The unit is closed and its object deleted before the mutex is given back, so that whoever waits
// for the mutex does not find this object still holding the unit.
CFlatbedDriverForWIA::~CFlatbedDriverForWIA() {
    if (m_pflatbed && m_pflatbed->lldctrl()) m_pflatbed->lldctrl()->Uninit();
    m_pflatbed.reset();
    Unlock();
}

// A repeated Init closes the earlier unit before replacing its object. When a step after the
// feeder check fails, the mutex and the new objects stay as they are until Uninit, another Init or
// the destructor, so a caller should still call Uninit after a failure.
HRESULT CFlatbedDriverForWIA::Init(const char* portName) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CFlatbedDriverForWIA::Init(%s) start", portName ? portName : "");
        if (m_pflatbed && m_pflatbed->lldctrl()) m_pflatbed->lldctrl()->Uninit();
        m_pflatbed.reset(new (std::nothrow) CFlatbedScanner());
        m_sidll.reset(new (std::nothrow) CAlmanacDll());
        m_ipdll.reset(new (std::nothrow) COrvRetouchDll());
        if (!m_pflatbed || !m_sidll || !m_ipdll) return E_OUTOFMEMORY;
        // The check comes before the device is opened, so that a unit whose mutex is held
        // elsewhere is not touched.
        if (!IsFeederConnected()) {
            LogError("feeder is NOT connected. or FB driver is loaded.");
            return orv::kWiaFeederCheckFailed;
        }
        const int result = m_pflatbed->Init(portName, FALSE);
        if (result != 0) {
            LogError("m_lld->Init(%s) error %d", portName ? portName : "", result);
            return orv::kWiaDeviceInitFailed;
        }
        int32_t hr = m_sidll->load();
        if (hr < 0) return hr;
        hr = m_ipdll->load();
        if (hr < 0) return hr;
        LogTrace("CFlatbedDriverForWIA::Init() end");
        return S_OK;
    });
}

// TRUE means that Init may go on, not that a feeder exists. The disable switch and an empty feeder
// USB name both answer TRUE without taking a mutex; a DLL that does not load or a failed query
// answers FALSE; otherwise the answer is that of Lock.
BOOL CFlatbedDriverForWIA::IsFeederConnected() {
    if (WiaSwitch(kWiaDisableFeederCheckValue)) {
        LogTrace("simulate that feeder is connected.!!!");
        return TRUE;
    }
    CPFSDll dll;  // freed when the check ends
    int32_t hr = dll.load();
    if (hr < 0) {
        LogError("dll.load() error 0x%x %s %d", static_cast<unsigned>(hr), kSourceName, kLineCoreLoad);
        return FALSE;
    }
    orv::ORVSCANNERINFO info{};
    info.size = orv::kScannerInfoSize;
    // Only the full information names the feeder scanner: the flatbed's own
    // leaves it empty, which would skip the service mutex on every machine.
    hr = dll.GetScannerInformation ? dll.GetScannerInformation(&info) : kUnboundEntry;
    if (hr < 0) {
        LogError("dll.GetScannerInformation() error 0x%x %s %d", static_cast<unsigned>(hr), kSourceName,
                 kLineScannerInformation);
        return FALSE;
    }
    // The texts were filled in by the DLL, so they are terminated here before being read as C
    // strings.
    info.feeder_usb_name[sizeof info.feeder_usb_name - 1] = '\0';
    info.feeder_scanner_name[sizeof info.feeder_scanner_name - 1] = '\0';
    if (info.feeder_usb_name[0] == '\0') {
        LogTrace("Feeder Scanner is not found.");
        return TRUE;
    }
    LogTrace("info.feeder_scanner_nam -- %s", info.feeder_scanner_name);
    LogTrace("info.feeder_usb_name -- %s", info.feeder_usb_name);
    if (!Lock(info.feeder_scanner_name)) {
        LogError("FB Driver is already loaded.");
        return FALSE;
    }
    return TRUE;
}

// Takes the mutex named after the scanner and keeps its handle in m_hMutex only when the wait
// succeeds within kMutexWaitMs. The Unlock at the start gives back a mutex from an earlier call,
// whose handle would otherwise be overwritten and lost.
BOOL CFlatbedDriverForWIA::Lock(const char* scannerName) {
    LogTrace("CFlatbedDriverForWIA::Lock(%s) start", scannerName);
    Unlock();
    char name[kMutexNameChars];
    // The Global prefix makes the name common to all sessions of the machine, so a service and a
    // desktop program meet at the same mutex. A scanner called X1 gives Global\ORV_SVC_MUTEX_X1;
    // snprintf cuts a longer name to fit the buffer.
    snprintf(name, sizeof name, "Global\\%s%s", kMutexPrefix, scannerName);
    orv::CEveryoneSyncSecurity security;
    // A missing descriptor is logged but does not stop the lock: with null attributes CreateMutexA
    // uses the default security.
    if (security.attributes() == nullptr) LogError("security descriptor error %d", static_cast<int>(GetLastError()));
    // Ownership is not asked for here, because Windows ignores that request when the mutex already
    // exists. The wait below is what obtains it in both cases.
    HANDLE handle = CreateMutexA(security.attributes(), FALSE, name);
    if (handle == nullptr) {
        LogError("CreateMutex error %d", static_cast<int>(GetLastError()));
        LogTrace("CFlatbedDriverForWIA::Lock() end");
        return FALSE;
    }
    LogTrace("hMutex != NULL");
    if (GetLastError() == ERROR_ALREADY_EXISTS) LogTrace("ERROR_ALREADY_EXISTS");
    const DWORD waited = WaitForSingleObject(handle, kMutexWaitMs);
    switch (waited) {
    case WAIT_OBJECT_0:
        LogTrace("WAIT_OBJECT_0");
        m_hMutex = handle;
        LogTrace("CFlatbedDriverForWIA::Lock() end");
        return TRUE;
    case WAIT_ABANDONED:
        // Owned now, but its last holder died: give it back and count it as busy.
        LogTrace("WAIT_ABANDONED");
        ReleaseMutex(handle);
        break;
    case WAIT_TIMEOUT: LogTrace("WAIT_TIMEOUT"); break;
    case WAIT_FAILED: LogTrace("WAIT_FAILED"); break;
    default: LogTrace("UNKNOWN"); break;
    }
    // All outcomes except WAIT_OBJECT_0 end here. The handle is closed and m_hMutex stays null, so
    // a later Unlock does nothing.
    CloseHandle(handle);
    LogTrace("CFlatbedDriverForWIA::Lock() end");
    return FALSE;
}

// Windows ties a mutex to the thread that waited for it, so this has to run on the thread that
// called Lock or ReleaseMutex fails. The handle is closed and cleared even then, which makes a
// second call harmless.
void CFlatbedDriverForWIA::Unlock() {
    if (m_hMutex == nullptr) return;
    LogTrace("ICFlatbedDriverForWIA::Unlock() start");
    if (!ReleaseMutex(m_hMutex)) LogError("ReleaseMutex FALSE %d", static_cast<int>(GetLastError()));
    if (!CloseHandle(m_hMutex)) LogError("CloseHandle FALSE %d", static_cast<int>(GetLastError()));
    m_hMutex = nullptr;
    LogTrace("CFlatbedDriverForWIA::Unlock() end");
}

// The DLL objects stay loaded, but without the device object set_scanparam and scan answer
// E_OUTOFMEMORY until the next Init, and get_scannerinfo reports empty firmware and serial texts.
void CFlatbedDriverForWIA::Uninit() {
    orv::Guarded([&] {
        LogTrace("CFlatbedDriverForWIA::Uninit() start");
        if (m_pflatbed && m_pflatbed->lldctrl()) m_pflatbed->lldctrl()->Uninit();
        m_pflatbed.reset();
        Unlock();
        LogTrace("CFlatbedDriverForWIA::Uninit() end");
    });
}

// dwSize selects how much is written: below the short form nothing, at the short form the unit and
// the two maxima, from the long form on everything. A size between the two gets the first three
// fields and a logged error. With no return value, the caller learns of a refusal only from
// untouched fields.
void CFlatbedDriverForWIA::get_scannerinfo(orv::ORVWIASCANNERINFO* info) {
    orv::Guarded([&] {
        LogTrace("CFlatbedDriverForWIA::get_scannerinfo() start");
        if (info == nullptr) {
            LogError("parameter error");
            return;
        }
        LogTrace("dwSize  is %d", static_cast<int>(info->dwSize));
        LogTrace("v1 %d v2 %d", static_cast<int>(orv::kWiaScannerInfoShort), static_cast<int>(orv::kWiaScannerInfoLong));
        if (info->dwSize < orv::kWiaScannerInfoShort) {
            LogError("parameter error struct size is %d, dwSize is %d", static_cast<int>(orv::kWiaScannerInfoShort),
                     static_cast<int>(info->dwSize));
            return;
        }
        const int32_t maxWidth = MaxWidth(), maxLength = MaxLength();
        info->unit = orv::kWiaUnit;
        info->max_width = maxWidth;
        info->max_length = maxLength;
        if (info->dwSize > orv::kWiaScannerInfoShort && info->dwSize < orv::kWiaScannerInfoLong) {
            // A record between the two forms would be overrun by the long one.
            LogError("parameter error struct size is %d, dwSize is %d", static_cast<int>(orv::kWiaScannerInfoLong),
                     static_cast<int>(info->dwSize));
        } else if (info->dwSize >= orv::kWiaScannerInfoLong) {
            // The text is parsed on the first long request and kept: "100,200,300" becomes 100,
            // 200, 300 and the closing 0. An entry that is not a number also becomes 0.
            if (m_dpiList.empty()) {
                const std::string text = PfsText(kPfsSupportedDpi, kPfsSupportedDpiDefault, kPfsSupportedDpiChars);
                size_t at = 0;
                for (;;) {
                    const size_t comma = text.find(',', at);
                    // For the last entry comma is npos, so the count is larger than what is left
                    // and substr takes the rest of the text.
                    m_dpiList.push_back(static_cast<int32_t>(strtol(text.substr(at, comma - at).c_str(), nullptr, 10)));
                    if (comma == std::string::npos) break;
                    at = comma + 1;
                }
                m_dpiList.push_back(0);
            }
            // The caller receives a pointer into this object's vector, not a copy. It stays valid
            // while the driver object lives, since the list is not changed once it is filled.
            info->dpi_list = m_dpiList.data();
            char firmware[kFirmwareChars] = "", serial[kSerialChars] = "";
            if (m_pflatbed) {
                m_pflatbed->get_firmware_version(firmware);
                m_pflatbed->get_serial_number(serial);
            }
            firmware[kFirmwareChars - 1] = '\0';
            serial[kSerialChars - 1] = '\0';
            // The fields are cleared first because memcpy below copies just the characters,
            // without a terminator; the zeros behind a text come from here.
            std::memset(info->firmware, 0, sizeof info->firmware);
            std::memset(info->serial, 0, sizeof info->serial);
            std::memcpy(info->firmware, firmware, strlen(firmware));
            std::memcpy(info->serial, serial, strlen(serial));
            FillScannerInfoTail(info, maxWidth, maxLength);
        }
        LogTrace("CFlatbedDriverForWIA::get_scannerinfo() end");
    });
}

// The tests come before the assignment, so a refused record leaves the previous one in force for
// the next scan. Before Init there is no device object and the answer is E_OUTOFMEMORY.
HRESULT CFlatbedDriverForWIA::set_scanparam(orv::ORVWIASCANPARAM* param) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CFlatbedDriverForWIA::set_scanparam() start");
        if (param == nullptr) return E_INVALIDARG;
        if (param->size != static_cast<int32_t>(orv::kWiaScanParamSize)) {
            LogError("size error %d %d  %s(%d): %s(): ", param->size, static_cast<int>(orv::kWiaScanParamSize),
                     kSourceName, kLineScanParamSize, "CFlatbedDriverForWIA::set_scanparam");
            return E_INVALIDARG;
        }
        if (!RecordOnGlass(*param, MaxWidth(), MaxLength())) {
            LogError("window error %d,%d %dx%d at %dx%d dpi", param->left, param->top, param->width, param->height,
                     param->xdpi, param->ydpi);
            return E_INVALIDARG;
        }
        if (!m_pflatbed) return E_OUTOFMEMORY;
        m_param = *param;
        LogTrace("left is %d", m_param.left);
        LogTrace("top is %d", m_param.top);
        LogTrace("width is %d", m_param.width);
        LogTrace("height is %d", m_param.height);
        LogTrace("bpp is %d", m_param.bpp);
        LogTrace("xdpi is %d", m_param.xdpi);
        LogTrace("ydpi is %d", m_param.ydpi);
        LogTrace("brightness is %d", m_param.brightness);
        LogTrace("contrast is %d", m_param.contrast);
        LogTrace(" is %d", m_param.size);
        LogTrace(" is %d", m_param.size);
        LogTrace("CFlatbedDriverForWIA::set_scanparam() end");
        return S_OK;
    });
}

// The order is fixed: the settings are stored, sent to the unit, then calibration, start and read
// follow. The first two steps may return directly because no scan has been started yet. The page
// is read turned by 180 degrees unless PFS.ini sets the switch to 0.
HRESULT CFlatbedDriverForWIA::ScanPage(const FlatbedScanSettings& settings, orv::IOrvImage* image) {
    if (m_pflatbed->set_scanparam(&settings) != 0) return E_FAIL;
    if (m_pflatbed->tell_scanner() != 0) return E_FAIL;
    if (CalibrateAndStart(*m_pflatbed) < 0) return E_FAIL;
    return ReadAndEnd(*m_pflatbed, image, PfsInt(kPfsEnableUpsideDown, 1) != 0);
}

// Owns the page from the first line on: the ComRef releases it on each early return, so the caller
// must not release it after this call, whatever the result.
HRESULT CFlatbedDriverForWIA::Process(orv::IOrvAlmanac* si, orv::IOrvImage* page, orv::IOrvImage** out) {
    ComRef<orv::IOrvImage> in(page);
    ComRef<orv::IOrvInformationStore> store;
    HRESULT hr = m_sidll->CreateInformationStore ? m_sidll->CreateInformationStore(store.put()) : kUnboundEntry;
    if (hr < 0) {
        LogError("m_sidll->CreateInformationStore(&is) error 0x%x", static_cast<unsigned>(hr));
        return hr;
    }
    ComRef<orv::IOrvRetouch> ip;
    hr = m_ipdll->CreateRetouch ? m_ipdll->CreateRetouch(ip.put()) : kUnboundEntry;
    if (hr < 0) {
        LogError("m_ipdll->CreateRetouch(&ip) error 0x%x", static_cast<unsigned>(hr));
        return hr;
    }
    if (!ip) return E_FAIL;
    int result = ip->Init(si);
    if (result != 0) {
        LogError("ip->Init(si) error %d", result);
        return E_FAIL;
    }
    // execute gets the address of the pointer so that it can take the page over. If it clears the
    // pointer, the reset below holds nothing; if it leaves it, the page returns to the ComRef and
    // is released at the end of this method.
    orv::IOrvImage* taken = in.release();
    orv::IOrvImage* processed = nullptr;
    result = ip->execute(&taken, &processed, store.get());
    in.reset(taken);  // not taken over after all
    ip->UnInit();
    // Wrapped before the result is tested, so that an image delivered together with an error code
    // is released too.
    ComRef<orv::IOrvImage> result_image(processed);
    if (result != 0) {
        LogError("ip->execute(&in, &out, is) error %d", result);
        return E_FAIL;
    }
    // Success without an image counts as a failure, since scan uses the image without testing it
    // again.
    if (!result_image) {
        LogError("out==NULL error");
        return E_FAIL;
    }
    *out = result_image.release();
    return S_OK;
}

HRESULT CFlatbedDriverForWIA::scan(orv::IOrvImage** out) {
    return orv::Guarded<HRESULT>(E_OUTOFMEMORY, E_FAIL, [&]() -> HRESULT {
        LogTrace("CFlatbedDriverForWIA::scan() start");
        if (out == nullptr) return E_INVALIDARG;
        *out = nullptr;
        if (!m_pflatbed || !m_sidll || !m_ipdll) return E_OUTOFMEMORY;
        // Declared before si, so it is destroyed after it: si is initialised with this adapter,
        // which in turn was given the address of m_param.
        std::unique_ptr<CSDKDriverCForWia> adapter(new (std::nothrow) CSDKDriverCForWia(&m_param));
        if (!adapter) return E_OUTOFMEMORY;

        ComRef<orv::IOrvAlmanac> si;
        HRESULT hr = kUnboundEntry;
        if (m_sidll->CreateAlmanacEx)
            hr = reinterpret_cast<orv::CreateAlmanacFn>(m_sidll->CreateAlmanacEx)(si.put());
        else if (m_sidll->CreateAlmanac)
            hr = m_sidll->CreateAlmanac(si.put());
        if (hr < 0) return hr;
        if (!si) return E_FAIL;
        if (si->Init(adapter.get()) != 0) return E_FAIL;

        // The page size and depth come from the Almanac object, not straight from m_param, so the
        // image and the unit both follow what it derives from the record.
        const FlatbedScanSettings settings{si->get_width(orv::ALMANAC_SCANNER, 1),
                                           si->get_length(orv::ALMANAC_SCANNER, 1),
                                           si->get_left(orv::ALMANAC_SCANNER, 1),
                                           si->get_top(orv::ALMANAC_SCANNER, 1),
                                           si->get_xres(orv::ALMANAC_SCANNER),
                                           si->get_yres(orv::ALMANAC_SCANNER),
                                           si->get_spp(orv::ALMANAC_SCANNER),
                                           si->get_bps(orv::ALMANAC_SCANNER),
                                           0,
                                           orv::kWiaUnit};
        hr = S_OK;
        // A resolution of 0 or less makes no image and, like a failed allocation, ends as
        // E_OUTOFMEMORY.
        orv::IOrvImage* page = settings.xres > 0 && settings.yres > 0 ? NewPageImage(settings) : nullptr;
        if (page == nullptr) {
            hr = E_OUTOFMEMORY;
        } else {
            // From here errors are carried in hr instead of returned, so that si->Uninit below
            // runs for each outcome after a successful Init. The page is released here if the read
            // fails; otherwise Process takes it.
            hr = ScanPage(settings, page);
            if (hr < 0) {
                page->Release();
            } else {
                hr = Process(si.get(), page, out);  // takes the page
            }
        }
        si->Uninit();
        if (hr < 0) return hr;

        orv::IOrvImage* image = *out;
        if (image->get_bpp() == 1) {
            // WIA reads 0 as black.
            uint8_t* data = image->get_data();
            // get_sync is the distance between lines in bytes, so padding at the line ends is
            // inverted along with the pixels. A byte of 0xF0 becomes 0x0F.
            const size_t bytes = static_cast<size_t>(image->get_sync()) * static_cast<size_t>(image->get_length());
            for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(~data[i]);
        }
        LogTrace("CFlatbedDriverForWIA::scan() end");
        return S_OK;
    });
}

}  // namespace glassbed
