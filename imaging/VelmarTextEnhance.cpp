/*
 * Splits one almanac value into the two levels of the text binariser and has the library create
 * its handle from them.
 */
#include "VelmarTextEnhance.h"

#include <algorithm>

#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

int CVelmarTextEnhance::Init(IOrvAlmanac* info) {
    if (int32_t hr = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, class_name()); hr != 0) return hr;
    const uint32_t value = info ? static_cast<uint32_t>(info->get_value(ALMANAC_APP, AV_TEXT_ENHANCE_PARAM)) : 0;
    // Both halves are held to 1..255: 0x00C80000 gives high 200 and low 1, and without an almanac
    // both are 1.
    const int32_t low = static_cast<int32_t>(std::clamp<uint32_t>(value & 0xFFFF, 1, 255));
    const int32_t high = static_cast<int32_t>(std::clamp<uint32_t>(value >> 16, 1, 255));
    m_params.slice = m_ip->BrightnessToSlicelevel ? m_ip->BrightnessToSlicelevel(low) : -1;
    m_params.second_level = high;
    if (m_ip->CreateBinalizeHandle) m_ip->CreateBinalizeHandle(&m_params);
    return 0;
}

}  // namespace orv
