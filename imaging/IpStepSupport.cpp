#include "IpStepSupport.h"

#include <algorithm>
#include <new>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

int32_t LoadIpHolder(COrvIPDll*& holder, const char* stepName) {
    COrvIPDll* fresh = new (std::nothrow) COrvIPDll;
    if (!fresh) return isis::kOutOfMemory;
    delete holder;
    holder = fresh;
    const int32_t hr = holder->load();
    if (hr < 0) LogTrace("m_ip->load() error 0x%x in %s::Init()", static_cast<unsigned>(hr), stepName);
    return hr < 0 ? hr : 0;
}

int32_t LoadIpHolderOrEmpty(COrvIPDll*& holder, const char* stepName) {
    const int32_t hr = LoadIpHolder(holder, stepName);
    return hr == 0 || hr == isis::kOutOfMemory ? hr : isis::kEmptyEntry;
}

int32_t Scaled(int64_t value, int64_t numerator, int64_t denominator) {
    return denominator == 0 ? 0 : static_cast<int32_t>(value * numerator / denominator);
}

CImg* NewBinaryImageLike(IOrvImage* image) {
    IPImageDesc desc = DescribeImage(image);
    desc.bps = 1;
    desc.spp = 1;
    desc.data = nullptr;
    desc.sync = 0;
    return ImageForDescriptor(desc);
}

int32_t ClampLines(int32_t reported, int32_t allocated) { return std::clamp(reported, 0, std::max(0, allocated)); }

void KeepFirstLines(CImg* image, int32_t lines) {
    image->trim(0, 0, image->get_width(), std::clamp(lines, 0, image->get_length()), 1);
}

}  // namespace orv
