/*
 * Sets the erase level once in Init and then applies EraseBackPage to each page in place.
 */
#include "EraseBackPage.h"

#include <algorithm>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "StepLibrary.h"

namespace orv {

namespace {

constexpr int32_t kMaxEraseLevel = 6;

}  // namespace

int32_t EraseBackPageLevel(int32_t value4) {
    if (value4 <= 0xFFFF) return 0;
    // 0x00030000 has high word 3 and gives level 2; 0x00090000 gives 8, cut to 6.
    return std::clamp((value4 >> 16) - 1, 0, kMaxEraseLevel);
}

int CEraseBackPage::Init(IOrvAlmanac* info) {
    if (int32_t result = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CEraseBackPage"); result != 0)
        return result;
    m_params.level = EraseBackPageLevel(info->get_value(ALMANAC_APP, AV_ERASE_BACK_PAGE));
    return 0;
}

int CEraseBackPage::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    IPImageDesc page = DescribeImage(in);
    // Source and destination are the same descriptor, so no new image is made.
    const int32_t r = m_ip->EraseBackPage ? m_ip->EraseBackPage(&page, &page, &m_params) : -1;
    if (r != 0) LogTrace("m_ip->EraseBackPage() error");
    return 0;
}

}  // namespace orv
