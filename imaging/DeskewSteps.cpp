/*
 * Finds the paper on a page and cuts or straightens the page accordingly. CAutoSize does its own
 * work: it detects the paper area and hands on a trimmed view. The two deskewing steps only hold a
 * strategy, chosen at Init by a shared template, and forward execute to it. A page on which no
 * paper is found, or a deskewing step without a strategy, passes the image on unchanged with a
 * result of 0.
 */
#include "DeskewSteps.h"

#include <new>

#include "DeskewRules.h"
#include "DeskewStrategies.h"
#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "PfsConfig.h"
#include "orv/IsisErrors.h"

namespace orv {

bool IsContentsDeskew(IOrvAlmanac* info) { return info->get_value(ALMANAC_APP, AV_DESKEW) >= 2; }

int32_t ReadDeskewSlice() { return deskew::ClampSlice(ReadPfsInt("PFS", "DeskewSlice", 128)); }

int32_t ReadAutoSizeSlice() { return deskew::ClampSlice(ReadPfsInt("PFS", "AutoSizeSlice", 50)); }

// Writes area only when it returns true, so the caller must not read it after false.
bool DetectPaper(COrvIPDll* ip, IOrvImage* image, int32_t slice, PaperArea* area) {
    const IPImageDesc desc = DescribeImage(image);
    DetectWidthParams params{};
    params.size = ip::kDetectWidthSize;
    params.slice = slice;
    // Here 0 from the library means failure, the reverse of the step results in this file. A null
    // library or an absent entry point counts as the same failure.
    if (!ip || !ip->DetectWidth || ip->DetectWidth(&desc, &params) == 0) {
        LogTrace("m_ip->DetectWidth error(1)");
        return false;
    }
    // An area reaching past the image is cut to it; one with nothing inside
    // counts as no area.
    deskew::Area found{params.x, params.y, params.width, params.length};
    // Four zeros mean that nothing was found, even though the call itself succeeded.
    const bool allZero = found.x == 0 && found.y == 0 && found.width == 0 && found.length == 0;
    // In an image 1000 pixels wide, an area at x = 900 with width 200 keeps 100 pixels.
    if (allZero || !deskew::ClampArea(image->get_width(), image->get_length(), &found)) {
        LogTrace("m_ip->DetectWidth error(2)");
        return false;
    }
    *area = {found.x, found.y, found.width, found.length};
    return true;
}

int CAutoSize::Init(IOrvAlmanac*) {
    // The slice is read only after the library has loaded; until then m_slice keeps its default.
    if (int result = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CAutoSize"); result != 0) return result;
    m_slice = ReadAutoSizeSlice();
    return 0;
}

int CAutoSize::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    PaperArea area;
    // Finding no paper is no error: the whole page goes on.
    if (!DetectPaper(m_ip.get(), in, m_slice, &area)) return 0;
    // A view cuts the page in its own buffer without copying it.
    CImg* view = create_image_view(in);
    if (!view) return isis::kOutOfMemory;
    view->trim(area.x, area.y, area.width, area.length, 1);
    *out = view;
    return 0;
}

namespace {

// Shared by both deskewing steps. Contents and Normal must derive from Interface, whose virtual
// destructor makes the delete below reach the real type.
template <typename Interface, typename Contents, typename Normal>
int ChooseStrategy(IOrvAlmanac* info, Interface*& held) {
    Interface* strategy = nullptr;
    if (IsContentsDeskew(info))
        strategy = new (std::nothrow) Contents;
    else
        strategy = new (std::nothrow) Normal;
    // held refers to the step's own member, so a repeated Init frees the earlier strategy. If the
    // allocation failed the member becomes null, which execute tests for.
    delete held;
    held = strategy;
    if (!held) return isis::kOutOfMemory;
    return held->Init(info);
}

}  // namespace

int COrvDeskew::Init(IOrvAlmanac* info) {
    return ChooseStrategy<IDeskew, CContentsDeskew, CNormalDeskew>(info, m_strategy);
}

int COrvDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    if (!m_strategy) {
        *out = in;
        return 0;
    }
    // From here the strategy decides what out receives and which result is returned.
    return m_strategy->execute(in, out, store);
}

int CAutoSizeAndDeskew::Init(IOrvAlmanac* info) {
    return ChooseStrategy<IAutoSizeAndDeskew, CAutoSizeAndContentsDeskew, CNormalAutoSizeAndDeskew>(info,
                                                                                                   m_strategy);
}

int CAutoSizeAndDeskew::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    // Reached before Init or after a failed allocation: the page is handed on as it came.
    if (!m_strategy) {
        *out = in;
        return 0;
    }
    return m_strategy->execute(in, out, store);
}

}  // namespace orv
