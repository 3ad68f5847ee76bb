/*
 * Whitens the area outside a page's outline in the page's own memory. execute has the library
 * detect the outline, mask the page with it and release it, with one params block shared by the
 * three calls. Library errors are logged and the page goes on.
 */
#include "RemoveBorder.h"

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "StepLibrary.h"
#include "PfsConfig.h"

namespace orv {

namespace {

constexpr int32_t kSearched = 1000;
constexpr int32_t kDarkShare = -800;
constexpr int32_t kDefaultBlackSlice = 128;

}  // namespace

int CRemoveBorder::Init(IOrvAlmanac*) {
    return LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CRemoveBorder");
}

int CRemoveBorder::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    IPImageDesc page = DescribeImage(in);
    OutlineParams params{};
    params.size = ip::kOutlineSize;
    params.value4 = kSearched;
    params.value8 = kSearched;
    // Read for each page, so an edit of PFS.ini acts on the next one.
    params.black_slice = ReadPfsInt("PFS", "RemoveBorderBlackSlice", kDefaultBlackSlice);
    params.value36 = kDarkShare;
    const int32_t found = m_ip->DetectOutline ? m_ip->DetectOutline(&page, &params) : -1;
    if (found != 0) LogTrace("m_ip->DetectOutline error %d", found);
    const int32_t masked = m_ip->ImageMask ? m_ip->ImageMask(&page, &params) : -1;
    if (masked != 0) LogTrace("m_ip->ImageMask error %d", masked);
    // params is a local, so the outline it refers to has to be released before the return.
    if (m_ip->ReleaseOutline) m_ip->ReleaseOutline(&params);
    return 0;
}

}  // namespace orv
