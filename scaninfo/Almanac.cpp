/*
 * Reads the scan settings of each window from the driver's tags and merges them into one set for
 * the scanner. Init runs the whole pass: read_windows sizes the vectors and selects the windows in
 * turn, read_window fills a slot for each, and merge_windows combines them. Slot 0 of m_settings
 * and m_options holds the merged result, slots 1 to m_windowCount the application's windows.
 * m_scanner, m_app and m_current point into these vectors, so they must be set again whenever the
 * vectors are rebuilt. Positions and sizes are kept in "mud", kAlmanacUnit to the inch, so that
 * windows of different resolutions can be compared; the getters turn them back into pixels.
 */
#include "Almanac.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "AlmanacTags.h"
#include "AreaRules.h"
#include "InfoLog.h"
#include "InformationStore.h"
#include "PfsSettings.h"
#include "TagReaders.h"
#include "WindowValues.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/EntryGuard.h"

namespace orv {

namespace {

using namespace almanac_tags;
using area::MulDiv;

constexpr int32_t kDefaultDpi = 300;          // a resolution that cannot be read
// The most windows one scan information reads (tag 1708). Each window costs
// some fifty tag calls on both sides; 256 is far above any application's use
// and keeps Init bounded. A larger count fails Init with -4433.
constexpr int32_t kWindowCountMax = 256;
constexpr int32_t kDefaultSizePixels = 64;    // a width or length that cannot be read
constexpr int32_t kDefaultSpp = 1;
constexpr int32_t kDefaultBps = 1;
constexpr int32_t kDefaultBrightness = 128;
constexpr int32_t kDefaultContrast = 3;
constexpr int32_t kJpegCompression = 6;       // the value of tag 259 that asks for JPEG
constexpr isis::Rational kAutoSizeLetter = {4200, 300};  // 14 inch
constexpr isis::Rational kAutoSizeLamp = {3507, 300};    // what fits beside the lamp-removal strip

// A resolution read as 0 or below would divide the area by zero.
// A null name traces nothing.
int32_t ReadDpi(IOrvSDKDriverC* driver, uint16_t tag, const char* name) {
    // Preset so that a read which leaves dpi untouched yields the default of 300.
    isis::Rational dpi = {kDefaultDpi, 1};
    tags::DrvGetRational(driver, tag, &dpi);
    if (name) LogTrace("%s is %d/%d", name, dpi.numerator, dpi.denominator);
    if (dpi.numerator <= 0) {
        LogError("error %d %s %d", dpi.numerator, __FILE_NAME__, __LINE__);
        return kDefaultDpi;
    }
    return dpi.numerator;
}

// The window's TAG_WINDOW values on both sides, put back however Init ends.
class WindowRestorer {
public:
    // Remembers the window of each side. A side whose read fails is remembered as 0, and 0 is then
    // what the destructor writes back.
    WindowRestorer(IOrvSDKDriverC2* driver2) : m_driver2(driver2) {
        LONG value = 0;
        const LONG arg = static_cast<LONG>(reinterpret_cast<intptr_t>(&value));
        m_flatbed = m_driver2->DrvSendFlatbed(isis::PIX_TAG_GET_LONG, isis::TAG_WINDOW, arg) == 0 ? value : 0;
        value = 0;
        m_feeder = m_driver2->DrvSendFeeder(isis::PIX_TAG_GET_LONG, isis::TAG_WINDOW, arg) == 0 ? value : 0;
    }
    // A failed write can only be logged here, since a destructor has no result to return; the
    // second side is still written when the first one fails.
    ~WindowRestorer() {
        int rc = m_driver2->DrvSendFeeder(isis::PIX_TAG_SET_LONG, isis::TAG_WINDOW, m_feeder);
        if (rc != 0) LogError("error %d %s %d", rc, __FILE_NAME__, __LINE__);
        rc = m_driver2->DrvSendFlatbed(isis::PIX_TAG_SET_LONG, isis::TAG_WINDOW, m_flatbed);
        if (rc != 0) LogError("error %d %s %d", rc, __FILE_NAME__, __LINE__);
    }
    WindowRestorer(const WindowRestorer&) = delete;
    WindowRestorer& operator=(const WindowRestorer&) = delete;

private:
    // Held without a reference of its own. In read_windows driver2 is declared outside the
    // restorer's block and so outlives it.
    IOrvSDKDriverC2* m_driver2;
    LONG m_flatbed = 0;
    LONG m_feeder = 0;
};

}  // namespace

// Works out the far right and bottom edges: the window's position plus the largest size the driver
// allows, both in mud. With 300 dpi, a left of 150 pixels and a widest of 2550, the right edge is
// 0.5 + 8.5 = 9 times kAlmanacUnit. read_windows builds it once before its loop, so all windows
// are measured against the same limits.
CRotateArea::CRotateArea(IOrvSDKDriverC* driver) {
    LogTrace("CRotateArea::CRotateArea() start");
    // ReadDpi returns a value above 0 in every case, which the divisions below rely on.
    const int32_t xres = ReadDpi(driver, isis::TAG_XRESOLUTION, nullptr);
    const int32_t left = tags::DrvGetLong(driver, isis::TAG_XPOSITION, 0);
    const int32_t yres = ReadDpi(driver, isis::TAG_YRESOLUTION, nullptr);
    const int32_t top = tags::DrvGetLong(driver, isis::TAG_YPOSITION, 0);
    const int32_t widest = tags::DrvGetLimit(driver, isis::TAG_IMAGEWIDTH, 0);
    const int32_t longest = tags::DrvGetLimit(driver, isis::TAG_IMAGELENGTH, 0);
    const int32_t leftMud = MulDiv(kAlmanacUnit, left, xres);
    const int32_t topMud = MulDiv(kAlmanacUnit, top, yres);
    LogTrace("xposition mud : %d", leftMud);
    LogTrace("yposition mud : %d", topMud);
    m_maxWidth = leftMud + MulDiv(widest, kAlmanacUnit, xres);
    m_maxLength = topMud + MulDiv(longest, kAlmanacUnit, yres);
    LogTrace("max width mud : %d", m_maxWidth);
    LogTrace("max length mud : %d", m_maxLength);
    LogTrace("CRotateArea::CRotateArea() end");
}

CAlmanac::CAlmanac() {
    LogTrace("CAlmanac::CAlmanac(void) start");
    LogTrace("CAlmanac::CAlmanac(void) end");
}

CAlmanac::~CAlmanac() {
    LogTrace("CAlmanac::~CAlmanac(void) start");
    LogTrace("CAlmanac::~CAlmanac(void) end");
}

HRESULT STDMETHODCALLTYPE CAlmanac::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // IUnknown and IOrvAlmanac are answered with the same pointer; for another interface the
    // caller's pointer is cleared before the error is returned.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IOrvAlmanac)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = static_cast<IOrvAlmanac*>(this);
    // The pointer handed out carries a reference of its own, which the caller has to release.
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CAlmanac::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CAlmanac::Release() {
    // The count is kept in a local because the object must not be touched after the decrement:
    // another thread may drop the last reference and delete it.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

// Checks the driver, stores it and hands over to read_windows. Errors come back as ISIS codes,
// including those thrown as an int further down.
int STDMETHODCALLTYPE CAlmanac::Init(IOrvSDKDriverC* driver) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CAlmanac::Init() start");
        if (!driver) return isis::kBadArgument;
        void* info = nullptr;
        const HRESULT hr = driver->QueryInterface(IID_IOrvCommonInformation, &info);
        // A success code with a null pointer is refused as well.
        if (FAILED(hr) || !info) {
            LogTrace("pDriver->QueryInterface(IID_IOrvCommonInformation, (void**)&ci) error 0x%x", static_cast<unsigned>(hr));
            return isis::kBadArgument;
        }
        // The query only tests that the driver offers this interface; the reference it brought is
        // given back at once.
        static_cast<IUnknown*>(info)->Release();
        LogTrace("CAlmanac::Init(0x%x) start", static_cast<unsigned>(reinterpret_cast<uintptr_t>(driver)));
        // Has to be set before read_windows runs, because select_window and read_options take the
        // driver from this member.
        m_driver = driver;
        try {
            return read_windows(driver);
        } catch (const std::bad_alloc&) {
            LogError("error %d", isis::kOutOfMemory);
            return isis::kOutOfMemory;
        } catch (int code) {
            LogError("error %d", code);
            return code;
        }
    });
}

// Order matters here: the vectors are sized first, then the pointers into them are set, then the
// windows are read, and the merge comes last because it goes over all the slots.
int CAlmanac::read_windows(IOrvSDKDriverC* driver) {
    int32_t count = tags::DrvGetLong(driver, isis::TAG_WINDOW_COUNT_FRONT, 1);
    // A count below 1 would leave no window to read and the sides pointing nowhere.
    if (count < 1) count = 1;
    LogTrace("window_count is %d", count);
    if (count > kWindowCountMax) {
        LogError("error %d %s %d", count, __FILE_NAME__, __LINE__);
        // Returns before the vectors are touched, so the settings of an earlier Init stay in
        // place.
        return isis::kBadArgument;
    }
    m_windowCount = count;
    m_settings.clear();
    m_options.clear();
    try {
        m_settings.reserve(static_cast<size_t>(count) + 2);
        m_options.reserve(static_cast<size_t>(count) + 2);
        // One slot more than there are windows, because slot 0 is the scanner's: a count of 2
        // gives slots 0, 1 and 2. After the clear above they are all new, so nothing is carried
        // over from an earlier Init.
        m_settings.resize(static_cast<size_t>(count) + 1, WindowSettings{});
        m_options.resize(static_cast<size_t>(count) + 1, WindowOptions{});
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    } catch (const std::length_error&) {
        return isis::kOutOfMemory;
    }
    // Rebuilding the vectors may have moved their storage. This renews the scanner's pointer, and
    // select_window(1) renews m_app and m_current.
    m_scanner = &m_settings[0];
    select_window(1);

    tags::Driver2 driver2(driver);
    if (!driver2) return AlmanacErrorFromHresult(driver2.query_result());
    int result = 0;
    {
        // The inner block makes the restorer write the windows back before result is returned,
        // also when an exception leaves the loop.
        WindowRestorer restore(driver2.get());
        const CRotateArea rotateArea(driver);
        LogTrace("get information from driver start");
        for (int32_t window = 1; window <= count; ++window) {
            LogTrace("*************window[%d]**************", window);
            // The flatbed and feeder sides each have a TAG_WINDOW of their own, so both are
            // pointed at this window before read_window reads its tags. A failure is logged and
            // the reading goes on.
            int rc = driver2->DrvSendFlatbed(isis::PIX_TAG_SET_LONG, isis::TAG_WINDOW, window);
            if (rc != 0) LogError("TagSetLongFlatbed(m_pDriver.GetPointer(), TAG_WINDOW, 0, %d) error %d", window, rc);
            rc = tags::TagSetFeederWindow(driver2.get(), window);
            if (rc != 0) LogError("TagSetLongFeeder(Driver2.GetPointer(), TAG_WINDOW, 0, %d) error %d", window, rc);
            // Overwritten in each round, so Init returns the feeder result of the last window; the
            // other results are only logged.
            result = rc;
            select_window(window);
            read_window(driver, window, rotateArea);
            // Set as soon as one window has been read; Uninit clears it.
            m_windowsRead = true;
            LogTrace("*************************************");
        }
        merge_windows();
        // The check saves the many trace calls when tracing is off. merge_windows has gone back to
        // window 1 by now, so that is the application window dumped.
        if (IsLogEnabled(kLogTrace)) {
            dump("to Scanner(mud)", *m_scanner);
            dump("to App(mud)", *m_app);
        }
        // Leaves m_app on window 1 for the getters. The restorer then writes its remembered window
        // to the feeder, which does not move m_app.
        select_window(1);
        LogTrace("CAlmanac::Init() end");
    }
    return result;
}

// Fills the window's slot in a fixed order: the resolution first, since the conversions divide by
// it, then the area, then the options, which decide whether the area is moved or replaced.
void CAlmanac::read_window(IOrvSDKDriverC* driver, int32_t window, const CRotateArea& area) {
    WindowSettings& s = m_settings[window];
    WindowOptions& o = m_options[window];
    s.xres = ReadDpi(driver, isis::TAG_XRESOLUTION, "xres");
    s.yres = ReadDpi(driver, isis::TAG_YRESOLUTION, "yres");
    // Pixels divided by dpi give inches, scaled by kAlmanacUnit: 600 pixels at 300 dpi are 2 *
    // kAlmanacUnit.
    s.top_mud = MulDiv(kAlmanacUnit, tags::DrvGetLong(driver, isis::TAG_YPOSITION, 0), s.yres);
    LogTrace("top_mud is %d", s.top_mud);
    s.left_mud = MulDiv(kAlmanacUnit, tags::DrvGetLong(driver, isis::TAG_XPOSITION, 0), s.xres);
    LogTrace("left_mud is %d", s.left_mud);
    s.width_mud = MulDiv(kAlmanacUnit, tags::DrvGetLong(driver, isis::TAG_IMAGEWIDTH, kDefaultSizePixels), s.xres);
    LogTrace("width_mud is %d", s.width_mud);
    s.length_mud = MulDiv(tags::DrvGetLong(driver, isis::TAG_IMAGELENGTH, kDefaultSizePixels), kAlmanacUnit, s.yres);
    LogTrace("length_mud is %d", s.length_mud);
    // Must come before the last two steps, which use the orientation and auto_size read here.
    read_options(s, o);
    // The cover-open scan (ambient light cancelling) lives on the driver's
    // side, as the auto-size length below reads it: the core keeps the
    // application's and the settings dialog's value and never passes it on
    // to the feeder side, where the other options are read.
    o.remove_lamp = tags::DrvGetLong(driver, kRemoveLamp, 0) != 0 ? 1 : 0;
    area::MoveForOrientation(pfs::RotateType(), o.orientation, area.max_width(), area.max_length(), s);
    // Comes last because it overwrites all four area values, including what the orientation step
    // has just set.
    if (o.auto_size) apply_auto_size(driver, s);
}

// Reads what does not depend on the window's area. The values belong to whichever window
// TAG_WINDOW points at, so read_windows has to select it first.
void CAlmanac::read_options(WindowSettings& s, WindowOptions& o) {
    IUnknown* driver = m_driver;
    s.spp = tags::TagGetLong(driver, isis::TAG_SAMPLESPERPIXEL, 0, kDefaultSpp);
    s.bps = tags::TagGetLong(driver, isis::TAG_BITSPERSAMPLE, 0, kDefaultBps);
    LogTrace("spp is %d", s.spp);
    LogTrace("bps is %d", s.bps);
    LogTrace("bpp is %d", s.spp * s.bps);
    s.brightness = tags::TagGetLong(driver, isis::TAG_BRIGHTNESS, 0, kDefaultBrightness);
    s.contrast = tags::TagGetLong(driver, isis::TAG_CONTRAST, 0, kDefaultContrast);
    LogTrace("brightness is %d", s.brightness);
    LogTrace("contrast is %d", s.contrast);
    // Reduced to a flag: a compression other than JPEG, or none, gives 0.
    s.compression_jpeg = tags::TagGetLong(driver, isis::TAG_COMPRESSION) == kJpegCompression ? 1 : 0;
    LogTrace("compression is %d", s.compression_jpeg);
    // Text enhancement is read for one-bit, one-sample windows only; in others the field keeps its
    // initial value.
    if (s.spp == 1 && s.bps == 1) {
        s.text_enhanced = values::TextEnhanced(driver);
        LogTrace("text enhanced is %d", s.text_enhanced);
    }
    s.drop_out = values::DropOut(driver);
    LogTrace("drop_out is %d", s.drop_out);
    s.enhance_color = values::EnhanceColor(driver);
    LogTrace("enhance_color is %d", s.enhance_color);

    o.erase_back_page = values::EraseBackPage(driver);
    o.reduce_moire = values::ReduceMoire(driver);
    o.detect_page_type = values::DetectPageType(driver);
    o.orientation = values::Orientation(driver);
    o.deskew = values::Deskew(driver);
    o.auto_size = values::Switch(driver, isis::TAG_DETECTPAGESIZE);
    o.barcode = values::Switch(driver, kBarcode);
    o.remove_border = values::Switch(driver, kRemoveBorder);
    o.delete_hole = values::Switch(driver, kDeleteHole);
    o.auto_resolution = tags::TagGetLong(driver, isis::TAG_AUTO_RESOLUTION);
    if (o.barcode) {
        o.barcode_type = values::BarcodeType(driver);
        // A barcode search without a type is switched off, so that a nonzero barcode goes with a
        // nonzero type.
        if (o.barcode_type == 0) o.barcode = 0;
    }
}

// Replaces the window's area by the full glass width from the left and top edges. The length is
// the glass length when the settings report no auto-size area; otherwise it comes from the
// driver's tag or one of the two fixed lengths.
void CAlmanac::apply_auto_size(IOrvSDKDriverC* driver, WindowSettings& s) {
    s.left_mud = 0;
    s.width_mud = pfs::FlatbedMaxWidthMud();
    if (pfs::SupportAutosizeArea() == 0) {
        s.top_mud = 0;
        s.length_mud = pfs::FlatbedMaxLengthMud();
        return;
    }
    // An unreadable length counts as none, and then the lamp switch decides.
    isis::Rational length = {0, 0};
    tags::DrvGetRational(driver, kAutoSizeLength, &length);
    // The preset 0/0 ends up here too, so the denominator check below matters for lengths the
    // driver really supplied.
    if (length.numerator < 1) length = tags::DrvGetLong(driver, kRemoveLamp, 0) != 0 ? kAutoSizeLamp : kAutoSizeLetter;
    // A zero denominator would divide by zero and a negative one give a
    // negative length: either way the length is taken as unknown.
    if (length.denominator <= 0) {
        LogError("error %d %s %d", length.denominator, __FILE_NAME__, __LINE__);
        length = kAutoSizeLetter;
    }
    s.top_mud = 0;
    // The fraction is a length in inches: 4200/300 gives 14 * kAlmanacUnit, 3507/300 gives 11.69 *
    // kAlmanacUnit.
    s.length_mud = MulDiv(kAlmanacUnit, length.numerator, length.denominator);
}

// Combines the application's windows into the one scan that has to serve them all. It needs m_app
// to be set and every slot to be filled, and it ends with window 1 selected.
void CAlmanac::merge_windows() {
    // On entry m_app is the window read last. Fields the loop does not combine, such as brightness
    // and contrast, start out with that window's values.
    WindowSettings merged = *m_app;
    area::MergedSwitches switches;
    for (int32_t window = 1; window <= m_windowCount; ++window) {
        // Moves m_app and m_current to the slot that the next lines read, and sets the feeder's
        // window as well.
        select_window(window);
        const WindowSettings& w = *m_app;
        // Each maximum is taken by itself: windows of 200 and 300 dpi with 8 and 1 bits give 300
        // dpi and 8 bits, a pair neither of them asked for.
        merged.spp = std::max(merged.spp, w.spp);
        merged.bps = std::max(merged.bps, w.bps);
        merged.xres = std::max(merged.xres, w.xres);
        merged.yres = std::max(merged.yres, w.yres);
        // Works on mud values, so windows with different resolutions need no conversion here.
        area::UniteArea(merged, w);
        switches.take(w, *m_current);
    }
    select_window(1);
    const int32_t maxWidth = pfs::FlatbedMaxWidthMud();
    // RoundArea gets merged itself to adjust; the note it returns serves the log alone.
    switch (area::RoundArea(pfs::ChangeAreaMode(), maxWidth, merged)) {
    case area::RoundingNote::OverMaxWidth470: LogError("over max width."); break;
    case area::RoundingNote::OverMaxWidthShifted: LogTrace("over maxwidth. so change offset x"); break;
    case area::RoundingNote::None: break;
    }
    if (area::CutToGlassLength(pfs::FlatbedMaxLengthMud(), merged)) LogTrace("over max length. so cut the length");
    area::ApplyScanDepthAndResolution(pfs::ChangeResMode(), switches, merged);
    // Replaces the values copied from a single window at the start by those gathered over all of
    // them.
    merged.drop_out = switches.drop_out;
    merged.enhance_color = switches.enhance_color;
    *m_scanner = merged;
    // Six options are carried over to the scanner's slot. The others, such as deskew, auto_size
    // and barcode_type, keep their initial values there and have to be read from a window's own
    // slot.
    WindowOptions& scannerOptions = m_options[0];
    scannerOptions.erase_back_page = switches.erase_back_page;
    scannerOptions.detect_page_type = switches.detect_page_type;
    scannerOptions.reduce_moire = switches.reduce_moire;
    scannerOptions.orientation = switches.orientation;
    scannerOptions.barcode = switches.barcode;
    scannerOptions.auto_resolution = switches.auto_resolution;
}

void CAlmanac::dump(const char* title, const WindowSettings& s) {
    LogTrace("%s", title);
    LogTrace("xres = %d", s.xres);
    LogTrace("yres = %d", s.yres);
    LogTrace("left_mud = %d", s.left_mud);
    LogTrace("top_mud = %d", s.top_mud);
    LogTrace("width_mud = %d", s.width_mud);
    LogTrace("length_mud = %d", s.length_mud);
    LogTrace("spp = %d", s.spp);
    LogTrace("bps = %d", s.bps);
    LogTrace("brightness = %d", s.brightness);
    LogTrace("contrast = %d", s.contrast);
    LogTrace("compression_jpeg = %d", s.compression_jpeg);
    LogTrace("drop_out = %d", s.drop_out);
    LogTrace("enhance_color = %d", s.enhance_color);
    LogTrace("text_enhanced = %d", s.text_enhanced);
}

int STDMETHODCALLTYPE CAlmanac::Uninit() {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("CAlmanac::Uninit() start");
        // Only the flag is cleared. The settings and the driver pointer stay, so the getters go on
        // answering with the last values read.
        m_windowsRead = false;
        LogTrace("CAlmanac::Uninit() end");
        return 0;
    });
}

// Chooses the window that the application side of the getters shows, and tells the feeder. The
// local pointers move before the driver is asked, so the selection has changed even when an error
// is returned.
int STDMETHODCALLTYPE CAlmanac::select_window(int32_t n) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        // With 0 the local selection stays as it is and only the feeder's window is set to 0.
        if (n != 0 && !m_settings.empty()) {
            // With 3 windows, 5 becomes 3 and -2 becomes 1. Slot 0 therefore cannot be selected as
            // an application window. The count is at least 1 once the vectors are filled, as clamp
            // requires.
            n = std::clamp(n, 1, m_windowCount);
            m_app = &m_settings[n];
            m_current = &m_options[n];
            m_currentWindow = n;
        }
        if (!m_driver) return isis::kBadArgument;
        tags::Driver2 driver2(m_driver);
        if (!driver2) return AlmanacErrorFromHresult(driver2.query_result());
        const int rc = tags::TagSetFeederWindow(driver2.get(), n);
        if (rc != 0) LogError("TagSetLongFeeder(Driver2.GetPointer(), TAG_WINDOW, 0, current_window) error");
        return rc;
    });
}

// Maps the caller's constant to a slot. An unknown value gives null, which the getters turn into
// 0, so a 0 from them may also mean a wrong argument.
const WindowSettings* CAlmanac::side(int32_t which) const {
    if (which == ALMANAC_SCANNER) return m_scanner;
    if (which == ALMANAC_APP) return m_app;
    return nullptr;
}

int32_t STDMETHODCALLTYPE CAlmanac::get_xres(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->xres : 0;
}

int32_t STDMETHODCALLTYPE CAlmanac::get_yres(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->yres : 0;
}

// A nonzero mud returns the stored value. Otherwise it is converted with the resolution of the
// side asked for, so the same position can differ in pixels: one inch is 200 for an application
// window at 200 dpi and 300 for a scanner side merged to 300 dpi.
int32_t STDMETHODCALLTYPE CAlmanac::get_left(int32_t which, uint8_t mud) {
    const WindowSettings* s = side(which);
    if (!s) return 0;
    return mud ? s->left_mud : MulDiv(s->left_mud, s->xres, kAlmanacUnit);
}

// Vertical values are converted with yres, which may differ from xres.
int32_t STDMETHODCALLTYPE CAlmanac::get_top(int32_t which, uint8_t mud) {
    const WindowSettings* s = side(which);
    if (!s) return 0;
    return mud ? s->top_mud : MulDiv(s->top_mud, s->yres, kAlmanacUnit);
}

int32_t STDMETHODCALLTYPE CAlmanac::get_width(int32_t which, uint8_t mud) {
    const WindowSettings* s = side(which);
    if (!s) return 0;
    return mud ? s->width_mud : MulDiv(s->width_mud, s->xres, kAlmanacUnit);
}

int32_t STDMETHODCALLTYPE CAlmanac::get_length(int32_t which, uint8_t mud) {
    const WindowSettings* s = side(which);
    if (!s) return 0;
    return mud ? s->length_mud : MulDiv(s->length_mud, s->yres, kAlmanacUnit);
}

int32_t STDMETHODCALLTYPE CAlmanac::get_spp(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->spp : 0;
}

int32_t STDMETHODCALLTYPE CAlmanac::get_bps(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->bps : 0;
}

// Bits of a whole pixel: 3 samples of 8 bits give 24. It is computed on each call, so it follows
// the merged or selected values.
int32_t STDMETHODCALLTYPE CAlmanac::get_bpp(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->spp * s->bps : 0;
}

int32_t STDMETHODCALLTYPE CAlmanac::get_brightness(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->brightness : 0;
}

int32_t STDMETHODCALLTYPE CAlmanac::get_contrast(int32_t which) {
    const WindowSettings* s = side(which);
    return s ? s->contrast : 0;
}

}  // namespace orv
