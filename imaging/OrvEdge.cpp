/*
 * Prepares the parameter record for the library's edge functions and runs the whole-page form.
 * Init loads the library and must succeed before execute, which adapts the record to each page
 * through set_up_for.
 */
#include "OrvEdge.h"

#include <algorithm>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "StepLibrary.h"

namespace orv {

namespace {

constexpr int32_t kMaxEdgeLevel = 5;
constexpr int32_t kColourMode = 5;

}  // namespace

// 0x30000 gives 3, 0x90000 is cut to 5, and 0 is raised to 1.
int32_t EdgeLevel(int32_t value2) { return std::clamp(value2 >> 16, 1, kMaxEdgeLevel); }

int CEdgeStepBase::Init(IOrvAlmanac* info) {
    if (int32_t result = LoadStepLibrary(m_ip, kLoadHresult, kLogTrace, m_loadErrorFormat); result != 0) return result;
    m_level = EdgeLevel(info->get_value(ALMANAC_APP, AV_EDGE));
    m_params = EdgeParams{};
    m_params.size = ip::kEdgeSize;
    m_params.level = m_level;
    return 0;
}

void CEdgeStepBase::set_up_for(IOrvImage* image) {
    // Starts again from the plain level, so the colour addition below does not pile up from page
    // to page.
    m_params.level = m_level;
    if (image->get_spp() != 3 || image->is_plane_sequential()) return;
    m_params.level = m_level + ip::kEdgeColourLevel;
    m_params.colour = kColourMode;
    m_ip->CreateEdgeFuncHandle(&m_params);
}

void CEdgeStepBase::log_error(int32_t result) const {
    if (result != 0) LogTrace("m_ip->EdgeFuncEx error %d", result);
}

int COrvEdge::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    set_up_for(in);
    IPImageDesc page = DescribeImage(in);
    // The page is both target and source, so it is changed in place. A failure is logged and the
    // page still goes on.
    log_error(m_ip->EdgeFuncEx ? m_ip->EdgeFuncEx(&page, &page, &m_params) : -1);
    return 0;
}

}  // namespace orv
