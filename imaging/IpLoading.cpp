/*
 * Swaps in a fresh library binding, deleting the old one only after the new allocation succeeded;
 * only a negative load result counts as failure.
 */
#include "IpLoading.h"

#include <new>

#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

int LoadOrvIp(COrvIPDll*& held, const char* className) {
    COrvIPDll* ip = new (std::nothrow) COrvIPDll;
    if (!ip) return isis::kOutOfMemory;
    delete held;
    held = ip;
    if (int32_t hr = held->load(); hr < 0) {
        LogTrace("m_ip->load() error 0x%x in %s::Init()", static_cast<unsigned>(hr), className);
        return isis::kEmptyEntry;
    }
    return 0;
}

}  // namespace orv
