/*
 * Straightens a page and, on the normal route, cuts it to the detected paper area. The two normal
 * strategies share one base: init loads the libraries and reads the slice values, and run writes a
 * straightened copy through rm_slant, then trims it. The contents route uses RotateImage instead,
 * alone or chained with auto size. Init has to come before execute, because a page whose library
 * is not loaded is handed back as it came. On success the output is either the input itself or
 * another image, and the input is not released here.
 */
#include "DeskewStrategies.h"

#include <cstring>
#include <new>

#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "PixelOps.h"
#include "SlantTool.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "OrvDeskew";

// An empty image of the page's geometry. The lines keep the page's own sync:
// rm_slant and RotateImage address both buffers with it.
CImg* DestinationLike(IOrvImage* page) { return ImageForDescriptor(DescribeImage(page)); }

}  // namespace

// The loads and reads alternate, so an early return leaves later values at their defaults: an
// error from the first load keeps 128 and 50, one from the second keeps only the auto size slice
// at 50.
int CNormalDeskewBase::init(const char* className) {
    // Without quillet.dll the page passes unstraightened.
    if (int result = LoadStepLibrary(m_dll, 0, kLogTrace, "m_dll.load() error 0x%x in %s::Init", className);
        result != 0)
        return result;
    m_deskewSlice = ReadDeskewSlice();
    if (int result = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, className); result != 0) return result;
    m_autoSizeSlice = ReadAutoSizeSlice();
    return 0;
}

int CNormalDeskewBase::run(IOrvImage*& in, IOrvImage** out, bool compact, IOrvInformationStore* store) {
    if (!m_dll || !m_dll->rm_slant) {
        *out = in;
        return 0;
    }
    const bool binary = in->get_bpp() == 1;
    // The mode is set for each page because consecutive pages can differ in depth; the entry is
    // optional.
    if (m_dll->rms_modeset) m_dll->rms_modeset(binary ? quillet::kModeBinary : quillet::kModeOther);
    CImg* dest = DestinationLike(in);
    int32_t result = 0;
    if (dest) {
        // quillet.dll takes 1-bit lines with 1 = white.
        if (binary) invert_image_data(in);
        result = m_dll->rm_slant(in->get_data(), dest->get_data(), in->get_sync(), in->get_width(), in->get_length(),
                                in->get_bpp(), m_deskewSlice);
    } else {
        IOrvImage* made = nullptr;
        // Without a destination the slant is removed out of process. result stays 0 on this route,
        // so a successful call goes on to the paper detection below like a successful rm_slant.
        if (int code = rm_slant_outprocess(in, &made, store); code != 0) {
            *out = nullptr;
            return code;
        }
        dest = static_cast<CImg*>(made);
    }
    // 1-bit lines are turned back before DetectPaper reads them and before the image leaves this
    // step.
    if (dest->get_bpp() == 1) invert_image_data(dest);
    if (result < 0) {
        LogTrace("rm_slant error %d", result);
    } else if (result > 0) {
        LogTrace("rm_slant can't detect slant. %d", result);
    } else {
        LogTrace("rm_slant succeeded");
        PaperArea area;
        // Only a result of 0 gets here. When no paper is found, the straightened image keeps its
        // full frame.
        if (DetectPaper(m_ip.get(), dest, m_autoSizeSlice, &area)) dest->trim(area.x, area.y, area.width, area.length, compact ? 1 : 0);
    }
    *out = dest;
    return 0;
}

int CNormalDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("CNormalDeskew::execute() start");
    const int result = in ? run(in, out, false, store) : (*out = in, 0);
    LogTrace("CNormalDeskew::execute() end");
    return result;
}

int CNormalAutoSizeAndDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    if (!in) {
        *out = in;
        return 0;
    }
    return run(in, out, true, store);
}

void FillRotateImageParams(IOrvImage* source, IOrvImage* dest, RotateImageExtension* extension,
                           RotateImageExtensionData* data, RotateImageParams* params) {
    // Both records are cleared first, so every field not set below is 0; the sizes must therefore
    // be written after the memset.
    memset(params, 0, sizeof(*params));
    memset(extension, 0, sizeof(*extension));
    *data = {ip::kRotateExtensionSize, {0, 128, 128, 0, 0}};
    extension->size = ip::kRotateExtensionSize;
    extension->data = data;
    const int32_t width = dest->get_width();
    const int32_t length = dest->get_length();
    params->size = ip::kRotateImageSize;
    params->dest_length = params->dest_length2 = params->dest_length3 = length;
    params->dest_width = params->dest_width2 = params->dest_width3 = width;
    // Bits per sample times samples per pixel: 8 * 3 gives 24 for a colour image, 8 * 1 gives 8
    // for gray.
    params->dest_bpp = dest->get_bps() * dest->get_spp();
    params->source_width = source->get_width();
    params->flag61 = 1;
    params->flag80 = 1;
    params->option92 = 7;
    // params points to extension, and extension to data, so the caller must keep all three alive
    // until RotateImage has returned.
    params->extension = extension;
    for (int32_t& scale : params->scale) scale = 1000;
}

int CContentsDeskew::Init(IOrvAlmanac*) { return LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CContentsDeskew"); }

int CContentsDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("CContentsDeskew::execute() start");
    *out = in;
    if (!in) return 0;
    CImg* dest = DestinationLike(in);
    if (!dest) {
        LogError("out of memory %d %s", __LINE__, kSourceName);
        return 0;
    }
    const IPImageDesc destDesc = DescribeImage(dest);
    IPImageDesc destination = destDesc;
    const IPImageDesc source = DescribeImage(in);
    RotateImageExtensionData data;
    RotateImageExtension extension;
    RotateImageParams params;
    FillRotateImageParams(in, dest, &extension, &data, &params);
    uint32_t bytes = 0;
    if (pixels::ImageBytes(dest->get_sync(), dest->get_length(), &bytes)) memset(dest->get_data(), 0, bytes);
    // A missing library or entry yields -1 and so shares the failure path: the new image is
    // released and *out still holds the input.
    const int32_t result = m_ip && m_ip->RotateImage ? m_ip->RotateImage(&source, &destination, &params) : -1;
    if (result != 0) {
        LogError("RotateImageByContents() error %d", result);
        dest->Release();
        return 0;
    }
    *out = dest;
    LogTrace("CContentsDeskew::execute() end");
    return 0;
}

int CAutoSizeAndContentsDeskew::Init(IOrvAlmanac* info) {
    if (int result = m_deskew.Init(info); result != 0) return result;
    return m_autoSize.Init(info);
}

int CAutoSizeAndContentsDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    IOrvImage* middle = nullptr;
    IOrvImage* source = in;
    // source and next are separate variables because each step takes its input by reference; in
    // and middle stay unchanged for the ownership test below.
    m_deskew.execute(source, &middle, store);
    IOrvImage* result = nullptr;
    IOrvImage* next = middle;
    if (int code = m_autoSize.execute(next, &result, store); code != 0) LogError("m_auto.execte() error  %d", code);
    // If auto size gives no image, the deskewed one is the result. With input A, deskewed B and
    // auto-sized C, B is released and C returned; if the result is B itself, it is kept.
    if (!result) result = middle;
    // The intermediate image is this step's own: a view made of it holds its
    // own reference.
    if (middle && middle != in && result != middle) middle->Release();
    *out = result;
    return 0;
}

}  // namespace orv
