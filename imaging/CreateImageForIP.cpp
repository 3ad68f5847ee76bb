/*
 * Makes a second, binarised image of the page for the detection steps and leaves it in the
 * information store, while the page goes on as the output. Init wraps the scan information, builds
 * a private list of steps and initialises it; execute takes a gray copy of the page, runs the list
 * on it and stores the result under the keys that are wanted. Lack of memory for the view or the
 * copy is only logged, so the page still passes, whereas an error from a step is returned. The
 * outer class forwards to a builder that it creates anew at Init.
 */
#include "CreateImageForIP.h"

#include <cstring>
#include <new>

#include "AlmanacWrapper.h"
#include "EraseBackPage.h"
#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "ImageLibraries.h"
#include "ResolutionConvert.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr int32_t kMaxDetectionResolution = 300;
// Bounds the colour work image to this many lines, however long the page is.
constexpr int32_t kChunkLines = 100;


// One chunk of a colour page with its show-through erased by a library
// loaded for it alone. The library's answer is logged as 0 being the
// failure, as this caller always has.
void EraseChunk(CImg& chunk, int32_t level) {
    // Without a colour chunk or the library the samples stay as they are, and the caller goes on
    // with the unerased chunk.
    if (chunk.get_bpp() != 24) return;
    StepLibrary<COrvIPDll> ip;
    if (LoadStepLibrary(ip, kLoadHresult, kLogError, "ip.load() error 0x%x") != 0) return;
    IPImageDesc desc = DescribeImage(&chunk);
    EraseBackPageParams params{ip::kEraseBackPageSize, level};
    // The same descriptor serves as source and destination, so the chunk is erased in place.
    const int32_t r = ip->EraseBackPage ? ip->EraseBackPage(&desc, &desc, &params) : -1;
    if (r == 0) LogError("ip.EraseBackPage() error");
}

ImageInfo InfoOf(CImg& image, int32_t bpp, int32_t length, int32_t sync) {
    ImageInfo info;
    info.width = image.get_width();
    info.length = length;
    info.sync = sync;
    info.xres = image.get_xres();
    info.yres = image.get_yres();
    info.bpp = bpp;
    return info;
}

}  // namespace

CImg* ErasedGrayCopy(CImg& page, int32_t level) {
    const int32_t width = page.get_width();
    const int32_t length = page.get_length();
    CImg* result = create_image(InfoOf(page, 8, length, 0));
    // The work image takes the page's own sync so that whole lines can be copied with one memcpy.
    // The gray result is asked for with a sync of 0, and its real line distance is read back when
    // it is filled.
    CImg* work = create_image(InfoOf(page, page.get_bpp(), kChunkLines, page.get_sync()));
    if (!result || !work) {
        // Either of the two may have been made, so whichever exists is released.
        if (result) result->Release();
        if (work) work->Release();
        return nullptr;
    }
    const size_t lineBytes = static_cast<size_t>(page.get_sync());
    const int32_t bytesPerPixel = page.get_bpp() / 8;
    for (int32_t first = 0; first < length; first += kChunkLines) {
        // A page of 250 lines is handled as 100, 100 and 50 lines, starting at 0, 100 and 200.
        const int32_t lines = length - first < kChunkLines ? length - first : kChunkLines;
        // Keeps lines left from the previous chunk out of the library's sight. Only the last chunk
        // can be shorter, so the work image never has to grow back.
        work->keep_lines(lines);
        for (int32_t y = 0; y < lines; ++y)
            std::memcpy(work->get_data() + y * lineBytes, page.get_data() + (first + y) * lineBytes, lineBytes);
        EraseChunk(*work, level);
        for (int32_t y = 0; y < lines; ++y) {
            // With three bytes per pixel the start moves on by one to reach the middle sample:
            // pixel 2 is read from byte 2 * 3 + 1 = 7 of the line. One byte per pixel needs no
            // shift.
            const uint8_t* in = work->get_data() + y * lineBytes + (bytesPerPixel > 1 ? 1 : 0);
            uint8_t* out = result->get_data() + static_cast<size_t>(first + y) * result->get_sync();
            for (int32_t x = 0; x < width; ++x) out[x] = in[static_cast<size_t>(x) * bytesPerPixel];
        }
    }
    work->Release();
    return result;
}

CCreateImageForIP_old::~CCreateImageForIP_old() {
    ReleaseInterface(m_wrapper);
    m_steps.destroy_all();
}

// The order matters: the resolution is reduced first so that the later steps handle fewer pixels,
// and the tone correction comes before Binalize because it needs the gray values that binarising
// discards.
int CCreateImageForIP_old::build_list() {
    // Only the horizontal scanner resolution decides: 600 is brought down to 300 both ways, while
    // 300 itself adds no step.
    if (m_info->get_xres(ALMANAC_SCANNER) > kMaxDetectionResolution) {
        if (int r = m_steps.append(new (std::nothrow) CResolutionConvertIndirect(kMaxDetectionResolution, kMaxDetectionResolution)); r != 0) return r;
    }
    const StepId gamma = m_info->get_value(ALMANAC_APP, AV_CUSTOM_GAMMA) != 0 ? StepId::CustomGamma : StepId::Gamma;
    if (int r = m_steps.append(gamma); r != 0) return r;
    if (int r = m_steps.append(StepId::Binalize); r != 0) return r;
    const bool autoSize = m_info->get_value(ALMANAC_APP, AV_AUTO_SIZE) != 0;
    const bool deskew = m_info->get_value(ALMANAC_APP, AV_DESKEW) != 0;
    // When both are wanted, one combined step takes the place of the two single ones.
    if (autoSize && deskew) return m_steps.append(StepId::AutoSizeAndDeskew);
    if (autoSize) return m_steps.append(StepId::AutoSize);
    if (deskew) return m_steps.append(StepId::Deskew);
    return 0;
}

int CCreateImageForIP_old::Init(IOrvAlmanac* info) {
    LogTrace("CCreateImageForIP_old::Init() start");
    m_info = info;
    // Made before the old wrapper and steps are given up, so running out of memory here leaves
    // them in place.
    CAlmanacWrapper* wrapper =
        new (std::nothrow) CAlmanacWrapper(info, info->get_value(ALMANAC_APP, AV_PAGE_TYPE_BINARY_MODE), 1, 1, 1);
    if (!wrapper) return isis::kOutOfMemory;
    ReleaseInterface(m_wrapper);
    m_wrapper = wrapper;
    // Emptied before building, or a second Init would append its steps behind the earlier ones.
    m_steps.destroy_all();
    if (int r = build_list(); r != 0) return r;
    LogTrace("Init start");
    // The steps see the wrapper, while build_list chose them from the unwrapped scan information.
    if (int r = m_steps.init_all(m_wrapper); r != 0) return r;
    LogTrace("Init end");
    m_orientation = info->get_value(ALMANAC_APP, AV_ORIENTATION) == kOrientationAuto;
    m_barcode = info->get_value(ALMANAC_APP, AV_BARCODE) != 0;
    LogTrace("CCreateImageForIP_old::Init() end");
    return 0;
}

int CCreateImageForIP_old::UnInit() {
    m_steps.uninit_all();
    return 0;
}

CImg* CCreateImageForIP_old::gray_copy(CImg& page) {
    if (page.get_spp() != 3) return page.to_gray();
    const int32_t value4 = m_info->get_value(ALMANAC_APP, AV_ERASE_BACK_PAGE);
    // Only the low 16 bits switch the erasing on: 0x00010000 masks to 0 and gives the plain gray
    // copy.
    if ((value4 & 0xFFFF) == 0) return page.to_gray();
    CImg* erased = ErasedGrayCopy(page, EraseBackPageLevel(value4));
    // If the chunked copy cannot be made, the page is still converted, just without erasing.
    return erased ? erased : page.to_gray();
}

int CCreateImageForIP_old::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    if (!in) return isis::kOutOfMemory;
    if (!store) return isis::kBadArgument;
    // The view offers the page as a CImg, which gray_copy needs. It is released on each way out
    // below.
    CImg* view = ViewOfImage(in);
    if (!view) {
        LogTrace("error no memory");
        return 0;
    }
    IOrvImage* cur = gray_copy(*view);
    if (!cur) {
        LogTrace("error no memory");
        view->Release();
        return 0;
    }
    // The steps may replace cur or use it up, hence the null test that follows. On an error only
    // the view is released here.
    if (int r = RunPageSteps(m_steps, cur, store); r != 0) {
        view->Release();
        return r;
    }
    if (cur) {
        IUnknown* image = nullptr;
        const HRESULT hr = cur->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&image));
        // QueryInterface added a reference of its own on success, so this one can go before the
        // result is examined.
        cur->Release();
        if (FAILED(hr)) {
            LogTrace("error 0x%x", static_cast<unsigned>(hr));
        } else {
            // Both keys may receive the same image object. A store that refuses it is logged and
            // does not stop the page.
            if (m_orientation) {
                if (int r = store->set_information(INFO_ORIENTATION_IMAGE, image); r != 0)
                    LogTrace("store->set_information()(1) error %d", r);
            }
            if (m_barcode) {
                if (int r = store->set_information(INFO_BARCODE_IMAGE, image); r != 0)
                    LogTrace("store->set_information()(2) error %d", r);
            }
            image->Release();
        }
    }
    view->Release();
    return 0;
}

int CCreateImageForIP::Init(IOrvAlmanac* info) {
    // Replacing the builder destroys the former one together with its steps and wrapper.
    m_builder.reset(new (std::nothrow) CCreateImageForIP_old);
    if (!m_builder) return isis::kOutOfMemory;
    return m_builder->Init(info);
}

int CCreateImageForIP::UnInit() { return m_builder ? m_builder->UnInit() : 0; }

int CCreateImageForIP::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    // Before Init there is no builder, and the page passes without a detection image being made.
    if (!m_builder) {
        *out = in;
        return 0;
    }
    return m_builder->execute(in, out, store);
}

}  // namespace orv
