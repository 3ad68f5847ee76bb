/*
 * Runs a binary filter from the library on a page, writing into a new image of the same kind.
 * Derived classes differ only in the mode they pass to the constructor; loading and execution are
 * shared.
 */
#include "BinaryImageFilter.h"

#include <algorithm>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr int32_t kMaxKindleLevel = 6;

}  // namespace

int32_t LoadFilterHolder(StepLibrary<COrvIPDll>& holder) {
    return LoadStepLibrary(holder, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CBinaryImageFilter");
}

CBinaryImageFilter::CBinaryImageFilter(const char* className, int32_t mode) : COrvIPModule(className) {
    m_params.size = ip::kBinFilterSize;
    m_params.mode = mode;
}

// The level is added to the base mode after clamping, so 0 gives base + 1 and 9 gives base + 6.
CKindle::CKindle(int32_t level)
    : CBinaryImageFilter("CKindle", ip::kBinFilterKindle + std::clamp(level, 1, kMaxKindleLevel)) {}

int CBinaryImageFilter::Init(IOrvAlmanac*) { return LoadFilterHolder(m_ip); }

int CBinaryImageFilter::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    CImg* dest = NewBinaryImageLike(in);
    if (!dest) return isis::kOutOfMemory;
    const IPImageDesc source = DescribeImage(in);
    IPImageDesc destDesc = DescribeImage(dest);
    // A missing library or function counts as a failed filter, which returns an error and not the
    // unfiltered page as success.
    const int32_t result = m_ip && m_ip->BinFilter ? m_ip->BinFilter(&destDesc, &source, &m_params) : -1;
    if (result != 0) {
        LogTrace("m_ip->BinFilter error %d", static_cast<int>(result));
        dest->Release();
        return isis::kBadArgument;
    }
    *out = dest;
    return 0;
}

}  // namespace orv
