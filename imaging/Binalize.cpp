/*
 * Turns a page into a new 1-bit image through BinalizeRectEx. The constructor fixes the mode,
 * init_with_slice loads the library and sets the levels, execute converts page by page, and UnInit
 * releases the handle kept with the same parameter block.
 */
#include "Binalize.h"

#include <cstdio>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "PfsConfig.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr int32_t kDefaultBrightness = 128;
constexpr int32_t kDefaultSlice = 128;

}  // namespace

CBinalizeStep::CBinalizeStep(const char* className, int32_t mode) : COrvIPModule(className) {
    m_params.size = ip::kBinalizeSize;
    m_params.mode = mode;
}

int CBinalizeStep::init_with_slice(IOrvAlmanac* info) {
    if (int32_t hr = LoadStepLibrary(m_ip, kLoadHresult, kLogTrace, kIpLoadError, class_name()); hr != 0) return hr;
    int32_t brightness = info ? info->get_brightness(ALMANAC_APP) : kDefaultBrightness;
    // Values outside 1 to 255 count as 128, so 0 and 300 both read "Slice128", while 200 reads
    // "Slice200".
    if (brightness > 255 || brightness < 1) brightness = kDefaultBrightness;
    char key[32];
    std::snprintf(key, sizeof key, "Slice%d", static_cast<int>(brightness));
    const int32_t slice = ReadPfsInt("PFS_Bin", key, kDefaultSlice);
    m_params.slice = slice;
    m_params.second_level = slice;
    return 0;
}

int CBinalizeStep::UnInit() {
    // The holder is tested because UnInit may follow a failed load.
    if (m_ip && m_ip->ReleaseBinalizeHandle) m_ip->ReleaseBinalizeHandle(&m_params);
    return 0;
}

int CBinalizeStep::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    const IPImageDesc source = DescribeImage(in);
    CImg* dest = NewBinaryImageLike(in);
    if (!dest) return isis::kOutOfMemory;
    IPImageDesc destDesc = DescribeImage(dest);
    const int32_t result = m_ip && m_ip->BinalizeRectEx ? m_ip->BinalizeRectEx(&destDesc, &source, &m_params) : -1;
    if (result != 0) {
        LogTrace("m_ip->BinalizeRectEx error %d", static_cast<int>(result));
        // On failure the new image is dropped here, and *out still names the input page.
        dest->Release();
        return isis::kBadArgument;
    }
    *out = dest;
    return 0;
}

}  // namespace orv
