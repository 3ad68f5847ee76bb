/*
 * Presents one flatbed unit through COM interfaces for setup, scanning and device changes. Init
 * builds from the bottom up: the Almanac library, the device object, the scan controller working
 * on it, then the panel interface. Scan calls go to the controller, and where panel scanning is
 * on, batch and page starts first wait for the panel. Arrival and Remove build and drop the device
 * and controller again, with m_connected telling which of them has work to do. Apart from the
 * IUnknown methods, every interface call runs inside NoThrow and so reports failures as codes.
 */
#include "OrvGlassbed.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "InfoLog.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvDeviceInfo.h"
#include "orv/OrvSDKDriver.h"
#include "orv/EntryGuard.h"

using orv::LogError;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr const char* kDriverName = "Norvi Flatbed Scanner Unit 360 Driver";
constexpr uint16_t kDriverNameSelector = 0xFF7F;  // high word of PIX_DRV_GET_STRING's first argument
constexpr int kPanelModeFlatbed = 2;
constexpr UINT32 kNoPageLoaded = 1;
constexpr UINT32 kPageLoaded = 2;
constexpr uint32_t kDeviceInfoVersion = 1;

constexpr const char* kSourceName = "OrvGlassbed";
// Where init_panel_scan_ctrl reports its errors, as the logs have always shown them.
constexpr int kLineClipBoard = 145;
constexpr int kLineClipBoardEntry = 151;
constexpr int kLinePanelInterface = 156;

// Keeps the low 32 bits of the address, which is enough for a log line; the result must not be
// turned back into a pointer.
unsigned PointerText(const void* pointer) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)); }

// Takes the pointer by reference and leaves it null, so a second call on the same member does
// nothing.
template <typename Interface>
void ReleaseAndClear(Interface*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

// Nothing thrown below leaves a call of the object's interfaces: running
// out of memory is -4500, anything else a failed call (-4433).
template <typename Call>
int NoThrow(Call&& call) {
    // Guards may nest: ScanBatchStart calls ScanPageLoaded, whose own guard has already turned any
    // exception into a code by the time it returns.
    return orv::GuardEntry(std::forward<Call>(call), [](orv::EntryFault fault) {
        if (fault == orv::EntryFault::kNoMemory) {
            LogError("no memory %s", kSourceName);
            return isis::kOutOfMemory;
        }
        LogError("unexpected error %s", kSourceName);
        return isis::kBadArgument;
    });
}

}  // namespace

COrvGlassbed::~COrvGlassbed() {
    ReleaseAndClear(m_driver);
    ReleaseAndClear(m_panel);
    m_infodll.reset();
    // The controller was given a raw pointer to the flatbed object, so it has to go before that
    // object does.
    m_scan.reset();
    if (m_flatbed && m_flatbed->lldctrl()) m_flatbed->lldctrl()->Uninit();
    m_flatbed.reset();
}

HRESULT STDMETHODCALLTYPE COrvGlassbed::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered with the same pointer as IOrvGlassbed, which keeps COM identity: two
    // queries for IUnknown compare equal. Each interface needs its own static_cast because the
    // bases lie at different addresses within the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, orv::IID_IOrvGlassbed)) {
        *out = static_cast<orv::IOrvGlassbed*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvScanCtrl)) {
        *out = static_cast<orv::IOrvScanCtrl*>(this);
    } else if (IsEqualIID(iid, orv::IID_IOrvDeviceChange)) {
        *out = static_cast<orv::IOrvDeviceChange*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COrvGlassbed::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_ref)); }

ULONG STDMETHODCALLTYPE COrvGlassbed::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const LONG left = InterlockedDecrement(&m_ref);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

/* IOrvGlassbed::Init: the driver adapter, Almanac, the device, the scan controller, the panel. */
int STDMETHODCALLTYPE COrvGlassbed::Init(IUnknown* driver) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::Init(0x%x) start 0", PointerText(driver));
        if (driver == nullptr) {
            LogError("pDriver==NULL error");
            return isis::kBadArgument;
        }
        ReleaseAndClear(m_driver);
        m_driver = driver;
        m_driver->AddRef();

        orv::IOrvCommonInformation* ci = nullptr;
        const HRESULT hr = driver->QueryInterface(orv::IID_IOrvCommonInformation, reinterpret_cast<void**>(&ci));
        if (FAILED(hr) || ci == nullptr) {
            LogError("pDriver->QueryInterface(IID_IOrvCommonInformation, (void**)&ci) error 0x%x", static_cast<unsigned>(hr));
            return isis::kBadArgument;
        }
        LogTrace("COrvGlassbed::Init(0x%x) start", PointerText(driver));

        // The steps are wrapped in a lambda so that each early return inside it still passes the
        // single ci->Release below.
        auto bind = [&]() -> int {
            CAlmanacDll* infodll = new (std::nothrow) CAlmanacDll();
            if (infodll == nullptr) return isis::kOutOfMemory;
            m_infodll.reset(infodll);
            const int32_t loaded = m_infodll->load();
            // Only a negative result is a failure; other nonzero values count as loaded.
            if (loaded < 0) {
                LogError("m_infodll->load() error 0x%x", static_cast<unsigned>(loaded));
                return orv::IsisErrorFromHresult(loaded, isis::kLibraryLoadFailed);
            }

            // The scan controller works on the device object: it goes first, and
            // the device is ended before it is replaced.
            if (m_scan) m_scan->Uninit();
            m_scan.reset();
            if (m_flatbed && m_flatbed->lldctrl()) m_flatbed->lldctrl()->Uninit();
            LogTrace("m_flatbed.reset(new CFlatbedScanner); start");
            CFlatbedScanner* flatbed = new (std::nothrow) CFlatbedScanner();
            m_flatbed.reset(flatbed);
            if (flatbed == nullptr) return isis::kOutOfMemory;
            LogTrace("m_flatbed.reset(new CFlatbedScanner); end");
            // ci is still held here, as the device name comes from it. When this fails m_scan is
            // empty, so later batch and page starts answer kNoDevice.
            int result = m_flatbed->Init(ci->GetInformationString(orv::ORV_INFO_STI_DEVICE_NAME), ci->IsSimulationMode());
            if (result != 0) return result;

            CScanCtrl* scan = new (std::nothrow) CScanCtrl(m_flatbed.get(), m_driver);
            if (scan == nullptr) return isis::kOutOfMemory;
            m_scan.reset(scan);
            result = m_scan->Init();
            if (result != 0) {
                LogError("m_scan->Init() error %d", result);
                return result;
            }

            result = init_panel_scan_ctrl(driver);
            if (result == 0) LogTrace("COrvGlassbed::Init() end");
            return result;
        };
        const int result = bind();
        ci->Release();
        return result;
    });
}

// Gets the panel's control object from the driver's clipboard interface and keeps one reference in
// m_panel. The clipboard interface and the plain IUnknown are only borrowed and are released on
// the way.
int COrvGlassbed::init_panel_scan_ctrl(IUnknown* driver) {
    LogTrace("COrvGlassbed::init_panel_scan_ctrl() start");
    orv::IOrvClipBoard* clip = nullptr;
    HRESULT hr = driver->QueryInterface(orv::IID_IOrvClipBoard, reinterpret_cast<void**>(&clip));
    if (FAILED(hr) || clip == nullptr) {
        LogError("pDriver->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), kSourceName, kLineClipBoard);
        // A call that succeeds but gives a null pointer would pass a success code to the mapping,
        // so E_NOINTERFACE stands in for it.
        return orv::IsisErrorFromHresult(FAILED(hr) ? hr : E_NOINTERFACE, isis::kBadArgument);
    }
    IUnknown* unknown = nullptr;
    const int got = clip->get_from_clipboad(orv::CLP_ID_PANELCTRL, &unknown);
    clip->Release();
    if (got != 0 || unknown == nullptr) {
        LogError("clip->get_from_clipboad(CLP_ID_PANELCTRL, &unknown) %d %s %d", got, kSourceName,
                 kLineClipBoardEntry);
        // An object handed out together with an error code still carries a reference, which is
        // given back here.
        if (unknown) unknown->Release();
        return isis::kBadArgument;
    }
    // The old panel is released only once a replacement object is at hand; the failures above
    // leave it in place.
    ReleaseAndClear(m_panel);
    hr = unknown->QueryInterface(orv::IID_IOrvPanelScanCtrl, reinterpret_cast<void**>(&m_panel));
    unknown->Release();
    if (FAILED(hr) || m_panel == nullptr) {
        // Whatever a failed query left in the pointer is dropped without a Release, so neither
        // panel_scan nor the destructor can use it.
        m_panel = nullptr;
        LogError("unknown->QueryInterface() 0x%x %s %d", static_cast<unsigned>(hr), kSourceName, kLinePanelInterface);
        return orv::IsisErrorFromHresult(FAILED(hr) ? hr : E_NOINTERFACE, isis::kBadArgument);
    }
    LogTrace("COrvGlassbed::init_panel_scan_ctrl() end");
    return 0;
}

// Ends the controller and then the device it works on. The driver reference, the panel and the
// Almanac library stay until the next Init or the destructor, so scan calls in between find no
// controller and answer kNoDevice.
void STDMETHODCALLTYPE COrvGlassbed::UnInit() {
    NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::UnInit() start");
        if (m_scan) {
            m_scan->Uninit();
            m_scan.reset();
        }
        if (m_flatbed) {
            if (m_flatbed->lldctrl()) m_flatbed->lldctrl()->Uninit();
            m_flatbed.reset();
        }
        LogTrace("COrvGlassbed::UnInit() end");
        return 0;
    });
}

/* IOrvGlassbed::DrvSend: the driver name, the panel buttons and the power-off time. */
int STDMETHODCALLTYPE COrvGlassbed::DrvSend(WORD message, LONG p1, LONG p2) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::DrvSend(%d, 0x%x, 0x%x)", message, static_cast<unsigned>(p1), static_cast<unsigned>(p2));
        // Taken from p1 before the message is known; the string request does not use it and looks
        // at the high word instead.
        const uint16_t tag = isis::TagOf(p1);
        switch (message) {
        case isis::PIX_DRV_GET_STRING: {
            // The pointer travels in a 32-bit LONG, so the caller's buffer must lie at an address
            // that fits into one.
            char* buffer = reinterpret_cast<char*>(static_cast<LONG_PTR>(p2));
            // No size comes with the message: the buffer must hold the 37 characters of the name
            // and the closing zero, 38 bytes in all.
            if (isis::IndexOf(p1) != kDriverNameSelector || buffer == nullptr) return isis::kBadArgument;
            strcpy(buffer, kDriverName);
            return 0;
        }
        case isis::PIX_TAG_GET_LONG: {
            if (tag != isis::TAG_USER23) return isis::kNoSuchTag;
            if (!m_flatbed) return isis::kNoDevice;
            // Starts at zero, so a query that fills in nothing sets no bits.
            BUTTONINFO info{0, 0};
            const int result = m_flatbed->get_button_info(&info);
            LONG* bits = reinterpret_cast<LONG*>(static_cast<LONG_PTR>(p2));
            // Button 2 sets bit value 1 and button 3 sets 2: with both reported, a caller's 4
            // becomes 7. Bits are only ever set here, so a caller that wants to see a released
            // button must clear them before asking. A null pointer is allowed and still returns
            // the query's result.
            if (bits != nullptr) {
                // The caller's other bits stay as they were.
                if (info.button2) *bits |= 1;
                if (info.button3) *bits |= 2;
            }
            return result;
        }
        case isis::PIX_TAG_SET_LONG:
            // A missing or simulated unit is no error: the answer is 0 all the same. The value is
            // cut to its low 16 bits, so 65551 would be sent as 15.
            if (tag != isis::TAG_POWER_OFF_TIME) return isis::kNoSuchTag;
            // The unit's answer is not looked at.
            if (m_flatbed && !m_flatbed->is_simulation() && m_flatbed->lldctrl())
                m_flatbed->lldctrl()->SetPowerOffTime(static_cast<uint16_t>(p2));
            return 0;
        default:
            return isis::kBadArgument;
        }
    });
}

/* IOrvGlassbed::GetInfo: the unit's facts for the About box. */
void STDMETHODCALLTYPE COrvGlassbed::GetInfo(orv::ORVDEVICEINFO* info) {
    NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::GetInfo() start");
        // The method returns nothing, so without a unit the only sign for the caller is a record
        // left untouched.
        if (info == nullptr || !m_flatbed) return 0;
        // Filled aside, then only the fields that lie wholly within the caller's size go back.
        orv::ORVDEVICEINFO facts{};
        // The caller's dwSize says how much of the record exists on its side, and it limits every
        // copy below.
        uint32_t writable = info->dwSize;
        if (info->dwSize == orv::kDeviceInfoFirstFormSize) {
            // The first form's caller provides 24 bytes although it says 20.
            LogTrace("pinfo->dwSize is %d(ver1)", static_cast<int>(info->dwSize));
            m_flatbed->get_firmware_version_v1(facts.firmware);
            facts.version = kDeviceInfoVersion;
            writable = offsetof(orv::ORVDEVICEINFO, version) + sizeof(facts.version);
        } else {
            LogTrace("pinfo->dwSize is %d(ver2)", static_cast<int>(info->dwSize));
            m_flatbed->get_firmware_version(facts.firmware);
            facts.version = kDeviceInfoVersion;
            m_flatbed->get_serial_number(facts.serial);
            facts.total_counter = m_flatbed->get_total_counter();
            facts.power_off_time = m_flatbed->get_power_off_time();
            facts.power_off_available = m_flatbed->is_power_off_available();
        }
        // Copies one field if its last byte still lies within writable, and otherwise skips it
        // whole, so the caller never sees half a field. In the first form the version field ends
        // exactly at writable and therefore still goes back.
        auto put = [&](size_t offset, size_t size) {
            if (offset + size <= writable)
                memcpy(reinterpret_cast<uint8_t*>(info) + offset, reinterpret_cast<const uint8_t*>(&facts) + offset, size);
        };
        // The fields are copied one by one and dwSize is not among them: it stays as the caller
        // set it.
        put(offsetof(orv::ORVDEVICEINFO, firmware), sizeof(facts.firmware));
        put(offsetof(orv::ORVDEVICEINFO, version), sizeof(facts.version));
        if (info->dwSize != orv::kDeviceInfoFirstFormSize) {
            put(offsetof(orv::ORVDEVICEINFO, serial), sizeof(facts.serial));
            put(offsetof(orv::ORVDEVICEINFO, total_counter), sizeof(facts.total_counter));
            put(offsetof(orv::ORVDEVICEINFO, power_off_time), sizeof(facts.power_off_time));
            if (info->dwSize >= orv::kDeviceInfoPowerOffFlagSize)
                put(offsetof(orv::ORVDEVICEINFO, power_off_available), sizeof(facts.power_off_available));
        }
        LogTrace("COrvGlassbed::GetInfo() end");
        return 0;
    });
}

// A plain test with an error line in the log, for calls that cannot go on without a controller.
// ScanCancel and the finish calls test m_scan quietly instead, because for them its absence is no
// error.
bool COrvGlassbed::has_scan_ctrl() {
    if (m_scan) return true;
    LogError("m_scan.get()==NULL error");
    return false;
}

// Asked afresh on each call, so the panel can switch modes between pages. Without a panel object
// the answer is false and scanning takes the direct path.
bool COrvGlassbed::panel_scan() { return m_panel != nullptr && m_panel->IsPanelScan(kPanelModeFlatbed); }

int STDMETHODCALLTYPE COrvGlassbed::ScanPageLoaded(int flags, UINT32* result) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanPageLoaded(%d, UINT32 FAR *lpResult) start", flags);
        // Without panel scanning the answer is kNoPageLoaded at once, with no look at the unit.
        // With it, the panel's Wait comes first and success means kPageLoaded. If Wait fails, its
        // code is returned and *result is not written.
        UINT32 answer = kNoPageLoaded;
        if (panel_scan()) {
            const int waited = m_panel->Wait(kPanelModeFlatbed, nullptr);
            if (waited != 0) {
                LogError("m_panel->Wait() error %d", waited);
                return waited;
            }
            answer = kPageLoaded;
        }
        if (result != nullptr) {
            *result = answer;
            LogTrace("COrvGlassbed::ScanPageLoaded() end result is %d", static_cast<int>(answer));
        } else {
            LogTrace("COrvGlassbed::ScanPageLoaded() end");
        }
        return 0;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanCancel(int flags) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanCancel(%d) start", flags);
        // Both parts are optional and their outcome is not reported, so a cancel is accepted at
        // any time, even before Init or after Remove.
        if (m_scan) m_scan->ScanCancel(flags);
        if (m_panel) m_panel->ResetPanel();
        LogTrace("COrvGlassbed::ScanCancel() end");
        return 0;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanBatchStart(int n) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanBatchStart(%d) start", n);
        if (!has_scan_ctrl()) return isis::kNoDevice;
        if (panel_scan()) {
            UINT32 loaded = 0;
            // Called for its wait and its error code; the value in loaded is not used afterwards.
            const int waited = ScanPageLoaded(n, &loaded);
            if (waited != 0) return waited;
        }
        const int result = m_scan->ScanBatchStart(n);
        if (result != 0) return result;
        LogTrace("COrvGlassbed::ScanBatchStart() end");
        return 0;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanForwardTags(int n) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanForwardTags(%d) start", n);
        if (!has_scan_ctrl()) return isis::kNoDevice;
        const int result = m_scan->ScanForwardTags(n);
        if (result != 0) return result;
        LogTrace("COrvGlassbed::ScanForwardTags() end");
        return 0;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanPageStart(int n) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanPageStart(%d) start", n);
        if (!has_scan_ctrl()) return isis::kNoDevice;
        // Without panel scanning the controller's answer goes straight back, kNoPage included, and
        // the caller decides how the batch ends.
        if (!panel_scan()) {
            const int result = m_scan->ScanPageStart(n);
            if (result == 0) LogTrace("COrvGlassbed::ScanPageStart() end");
            return result;
        }

        int result = ScanPageLoaded(n, nullptr);
        if (result != 0) return result;
        result = m_scan->ScanPageStart(n);
        // kNoPage ends the current batch, resets the panel, waits for it again and opens a new
        // batch before the page is retried. The reset comes before the wait so that the press
        // already served is not counted again.
        if (result == isis::kNoPage) {
            // With panel scanning a batch never runs out of pages: each press starts the next batch.
            m_scan->ScanBatchFinish(n);
            m_panel->ResetPanel();
            result = ScanPageLoaded(n, nullptr);
            if (result != 0) return result;
            // This goes through the panel wait once more, since ScanBatchStart waits itself while
            // panel scanning is on.
            result = ScanBatchStart(n);
            // There is one retry only: a second kNoPage is returned to the caller.
            if (result == 0) result = m_scan->ScanPageStart(n);
        }
        LogTrace("COrvGlassbed::ScanPageStart() end");
        return result;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanReadData(orv::IOrvDataStream* stream, int) {
    return NoThrow([&]() -> int {
        // A null stream is refused before the unit is looked for, so it gives kBadArgument even
        // when nothing is connected.
        if (stream == nullptr) return isis::kBadArgument;
        if (!m_scan) return isis::kNoDevice;
        return m_scan->ScanReadData(stream);
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanPageFinish(int n) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanPageFinish(%d) start", n);
        // With no controller there is nothing to end and the answer is still 0, so a caller can
        // finish its page after the unit was removed.
        if (m_scan) m_scan->scan_end();
        LogTrace("COrvGlassbed::ScanPageFinish() end");
        return 0;
    });
}

int STDMETHODCALLTYPE COrvGlassbed::ScanBatchFinish(int n) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::ScanBatchFinish(%d) start", n);
        if (m_scan) m_scan->ScanBatchFinish(n);
        LogTrace("COrvGlassbed::ScanBatchFinish() end");
        return 0;
    });
}

/* IOrvDeviceChange::Arrival: the unit is back; the first Arrival after creation does nothing. */
int STDMETHODCALLTYPE COrvGlassbed::Arrival(IUnknown* driver) {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::Arrival() start");
        // The flag is what makes repeated notices harmless: Init runs only when a Remove, or a
        // failed Arrival, has cleared it.
        if (m_connected) {
            LogTrace("COrvGlassbed::Arrival() end(1)");
            return 0;
        }
        // Set ahead of Init and taken back on failure, so the next Arrival tries the whole setup
        // again.
        m_connected = 1;
        const int result = Init(driver);
        if (result != 0) {
            LogError("Init(pDriver) error %d", result);
            m_connected = 0;
            return result;
        }
        LogTrace("COrvGlassbed::Arrival() end");
        return 0;
    });
}

/* IOrvDeviceChange::Remove: the unit was unplugged; a second Remove does nothing. */
int STDMETHODCALLTYPE COrvGlassbed::Remove() {
    return NoThrow([&]() -> int {
        LogTrace("COrvGlassbed::Remove() start");
        if (m_connected) {
            // Cleared before the teardown, so a second Remove skips it and the next Arrival runs
            // Init.
            m_connected = 0;
            UnInit();
            LogTrace("COrvGlassbed::Remove() end");
        } else {
            LogTrace("COrvGlassbed::Remove() end(1)");
        }
        return 0;
    });
}

}  // namespace glassbed
