/*
 * Translates one page's image properties, scan position and barcodes into PutBuffer calls on the
 * driver adapter. WriteForwardTags reads the image and the scan information. WriteBackwardTags
 * fetches the barcode result from the store when barcode reading is on, passes it to
 * PutBarcodeTags and finishes with PutLastPageSide. Nothing is kept between calls: interfaces are
 * queried anew and held in ComRef for the length of one call.
 */
#include "TagWriters.h"

#include "ComRef.h"
#include "InfoLog.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"
#include "orv/IsisTags.h"

using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr WORD kBarcodeGroupEnd = 0;  // the tag that BARDATAREADY goes with

// The number itself travels in the pointer argument, not the address of a number. Going through
// LONG_PTR widens it with its sign, so a negative position keeps its value where pointers have 64
// bits.
void* LongValue(int32_t value) { return reinterpret_cast<void*>(static_cast<LONG_PTR>(value)); }

void PutLong(orv::IOrvSDKDriverC* driver, WORD tag, int32_t value) {
    driver->PutBuffer(tag, orv::ORV_PUT_LONG, LongValue(value));
}

// Sends a whole number as numerator over 1, so 300 goes out as {300, 1}. The pair lives on this
// stack frame and is gone once the function returns.
void PutRational(orv::IOrvSDKDriverC* driver, WORD tag, int32_t numerator) {
    LONG fraction[2] = {numerator, 1};
    driver->PutBuffer(tag, orv::ORV_PUT_RATIONAL, fraction);
}

// An image that does not offer IOrvImage2 counts as uncompressed.
bool IsCompressed(orv::IOrvImage* image) {
    auto image2 = ComRef<orv::IOrvImage2>::query(image, orv::IID_IOrvImage2);
    return image2 && image2->is_compressed() != 0;
}

// value x resolution / unit in signed 32-bit arithmetic, truncated.
int32_t Scaled(int32_t value, int32_t resolution, int32_t unit) {
    // Multiplied as unsigned because signed overflow is undefined in C++; a product beyond 32 bits
    // wraps instead. The division is signed again, so negative values keep their sign: 2400 at
    // resolution 300 and unit 1200 gives 720000 / 1200 = 600. A unit of 0 gives 0 rather than a
    // division by zero.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(resolution));
    return unit != 0 ? product / unit : 0;
}

}  // namespace

int WriteForwardTags(IUnknown* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvImage* image) {
    auto c = ComRef<orv::IOrvSDKDriverC>::query(driver, orv::IID_IOrvSDKDriverC);
    // Without the adapter, the image or the scan information no tag is written, yet the answer is
    // still 0. WriteBackwardTags differs: it answers kBadArgument when the adapter or the scan
    // information is absent.
    if (!c || image == nullptr || scanInformation == nullptr) return 0;
    const bool compressed = IsCompressed(image);
    LogTrace(compressed ? "compression" : "Not compression");
    PutLong(c.get(), isis::TAG_COMPRESSION, compressed ? 6 : 1);
    LogTrace("xres is %d/%d", image->get_xres(), 1);
    PutRational(c.get(), isis::TAG_XRESOLUTION, image->get_xres());
    LogTrace("yres is %d/%d", image->get_yres(), 1);
    PutRational(c.get(), isis::TAG_YRESOLUTION, image->get_yres());
    // The position comes from the scan information, while resolution, size and sample layout come
    // from the image itself, so those describe the image as delivered and not as requested.
    const int32_t left = scanInformation->get_left(orv::ALMANAC_APP, 0);
    LogTrace("left is %d", left);
    PutLong(c.get(), isis::TAG_XPOSITION, left);
    const int32_t top = scanInformation->get_top(orv::ALMANAC_APP, 0);
    LogTrace("top is %d", top);
    PutLong(c.get(), isis::TAG_YPOSITION, top);
    LogTrace("width is %d", image->get_width());
    PutLong(c.get(), isis::TAG_IMAGEWIDTH, image->get_width());
    LogTrace("height is %d", image->get_length());
    PutLong(c.get(), isis::TAG_IMAGELENGTH, image->get_length());
    LogTrace("spp is %d", image->get_spp());
    PutLong(c.get(), isis::TAG_SAMPLESPERPIXEL, image->get_spp());
    LogTrace("bps is %d", image->get_bps());
    PutLong(c.get(), isis::TAG_BITSPERSAMPLE, image->get_bps());
    // The photometric value follows from the total bits per pixel, not from the samples and bits
    // sent above. Only 24-bit images also get a planar configuration; at any other depth than 1, 8
    // or 24 neither tag is written.
    switch (image->get_bpp()) {
    case 1:
        LogTrace("TAG_PHOTOMETRICINTERPRETATION binary");
        PutLong(c.get(), isis::TAG_PHOTOMETRICINTERPRETATION, 0);
        break;
    case 8:
        LogTrace("TAG_PHOTOMETRICINTERPRETATION gray. do nothing");
        PutLong(c.get(), isis::TAG_PHOTOMETRICINTERPRETATION, 1);
        break;
    case 24:
        LogTrace("TAG_PHOTOMETRICINTERPRETATION color");
        PutLong(c.get(), isis::TAG_PHOTOMETRICINTERPRETATION, 2);
        PutLong(c.get(), isis::TAG_PLANARCONFIGURATION, 1);
        break;
    default:
        LogTrace("TAG_PHOTOMETRICINTERPRETATION unknown do nothing");
        break;
    }
    return 0;
}

// Expects all three pointers to be non-null; WriteBackwardTags checks them before the call. A
// count of 0 sends nothing, not even a closing BARDATAREADY.
void PutBarcodeTags(orv::IOrvSDKDriverC* driver, orv::IOrvAlmanac* scanInformation, orv::IOrvBarcodeResult* barcodes) {
    const int32_t count = barcodes->get_count();
    const int32_t unit = scanInformation->get_unit();
    const int32_t xres = scanInformation->get_xres(orv::ALMANAC_APP);
    const int32_t yres = scanInformation->get_yres(orv::ALMANAC_APP);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = barcodes->get_type(i);
        LogTrace("type is %d", type);
        PutLong(driver, isis::TAG_BARDATA_TYPE, type);
        const char* text = barcodes->get_text(i);
        LogTrace("text is %s", text ? text : "");
        // A null text is sent as an empty string, so the group still carries its text tag.
        driver->PutBuffer(isis::TAG_BARDATA_TEXT, orv::ORV_PUT_ASCII, const_cast<char*>(text ? text : ""));
        // Horizontal values scale with xres and vertical ones with yres, so a page scanned at 300
        // x 600 keeps its barcodes in proportion to its pixels.
        const int32_t xpos = Scaled(barcodes->get_xpos(i), xres, unit);
        LogTrace("xpos is %d", xpos);
        PutLong(driver, isis::TAG_BARDATA_XPOSITION, xpos);
        const int32_t ypos = Scaled(barcodes->get_ypos(i), yres, unit);
        LogTrace("ypos is %d", ypos);
        PutLong(driver, isis::TAG_BARDATA_YPOSITION, ypos);
        const int32_t width = Scaled(barcodes->get_width(i), xres, unit);
        LogTrace("width is %d", width);
        PutLong(driver, isis::TAG_BARDATA_WIDTH, width);
        const int32_t height = Scaled(barcodes->get_height(i), yres, unit);
        LogTrace("height is %d", height);
        PutLong(driver, isis::TAG_BARDATA_LENGTH, height);
        const int32_t orientation = barcodes->get_orientation(i);
        LogTrace("orientation is %d", orientation);
        PutLong(driver, isis::TAG_BARDATA_ORIENTATION, orientation);
        LogTrace("last");
        // Has to come after the seven tags of this barcode, since it closes the group; the next
        // pass starts a new one.
        driver->PutBuffer(kBarcodeGroupEnd, orv::ORV_PUT_BARDATAREADY, nullptr);
    }
}

int GetBarcodeResult(orv::IOrvInformationStore* store, orv::IOrvBarcodeResult** out) {
    *out = nullptr;
    if (store == nullptr) return isis::kBadArgument;
    ComRef<IUnknown> entry;
    const int result = store->get_information(orv::INFO_BARCODE_RESULT, entry.put());
    if (result != 0) return result;
    // The store can answer 0 and still leave the entry empty, so the pointer is checked before it
    // is used.
    if (!entry) return isis::kBadArgument;
    // The caller's reference comes from this query; the one in `entry` is separate and ends with
    // this function.
    const HRESULT hr = entry->QueryInterface(orv::IID_IOrvBarcodeResult, reinterpret_cast<void**>(out));
    if (FAILED(hr)) {
        *out = nullptr;
        return orv::IsisErrorFromHresult(hr, isis::kBadArgument);
    }
    return 0;
}

int PutLastPageSide(orv::IOrvSDKDriverC* driver) {
    // This PutBuffer result is passed on to the caller, unlike those of the other tags here.
    return driver->PutBuffer(isis::TAG_LASTPAGE_SIDE, orv::ORV_PUT_LONG, LongValue(0));
}

int WriteBackwardTags(orv::IOrvAlmanac* scanInformation, IUnknown* driver, orv::IOrvInformationStore* store) {
    LogTrace("backward_tags start");
    auto c = ComRef<orv::IOrvSDKDriverC>::query(driver, orv::IID_IOrvSDKDriverC);
    // The store is not checked here, because it is needed only with barcode reading on;
    // GetBarcodeResult then refuses a null one.
    if (!c || scanInformation == nullptr) return isis::kBadArgument;
    if (scanInformation->get_value(orv::ALMANAC_APP, orv::AV_BARCODE) != 0) {
        LogTrace("PutBuffer(barcode)");
        ComRef<orv::IOrvBarcodeResult> barcodes;
        const int result = GetBarcodeResult(store, barcodes.put());
        if (result != 0) return result;
        PutBarcodeTags(c.get(), scanInformation, barcodes.get());
    }
    LogTrace("PutBuffer(TAG_LASTPAGE_SIDE)");
    const int result = PutLastPageSide(c.get());
    if (result != 0) return result;
    LogTrace("backward_tags end");
    return 0;
}

}  // namespace glassbed
