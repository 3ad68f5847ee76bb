/*
 * Runs EraseDot from the page into a new binary image and passes that image on in its place.
 */
#include "Dot.h"

#include "BinaryImageFilter.h"
#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "IpStepSupport.h"
#include "orv/IsisErrors.h"

namespace orv {

int CDot::Init(IOrvAlmanac*) { return LoadFilterHolder(m_ip); }

int CDot::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    if (!m_ip || !m_ip->EraseDot) return 0;
    // Writing to a separate image keeps the page intact for the paths that return it; only a
    // failed allocation is reported as an error.
    CImg* dest = NewBinaryImageLike(in);
    if (!dest) return isis::kOutOfMemory;
    const IPImageDesc source = DescribeImage(in);
    IPImageDesc destDesc = DescribeImage(dest);
    const int32_t result = m_ip->EraseDot(&destDesc, &source, &m_params);
    if (result == 0) {
        LogTrace("m_ip->EraseDot error %d", static_cast<int>(result));
        dest->Release();
        return 0;
    }
    *out = dest;
    return 0;
}

}  // namespace orv
