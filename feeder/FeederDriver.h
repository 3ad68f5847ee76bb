// CFeederDriver: holds the host scanner's own ISIS driver, loaded through the
// ISIS runtime; a host call is one call of the handle's entry.
#pragma once

#include <cstdint>

#include "orv/IsisMessages.h"

namespace orv::feeder {

class CFeederDriver {
public:
    CFeederDriver() = default;
    virtual ~CFeederDriver() = default;
    CFeederDriver(const CFeederDriver&) = delete;
    CFeederDriver& operator=(const CFeederDriver&) = delete;

    int Init(const char* name);
    void UnInit();
    bool IsLoaded() const;

    // A host call on the host driver's handle, or on a handle it filled.
    int32_t DrvSend(uint16_t msg, int32_t p1, int32_t p2);
    static int32_t Send(const isis::PixDrvHandle& handle, uint16_t msg, int32_t p1, int32_t p2);

    // Tag calls whose result only matters to the caller's log.
    int32_t GetLong(uint16_t tag, int32_t* value);
    int32_t SetLong(uint16_t tag, int32_t value);
    int32_t GetRational(uint16_t tag, int32_t pair[2]);
    int32_t SetRational(uint16_t tag, const int32_t pair[2]);

    isis::PixDrvHandle m_hScanner{};
};

inline int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

}  // namespace orv::feeder
