// Sense key and ASC/ASCQ of the unit's conditions to ISIS codes, in the order
// the lookup walks them.
#include "SenseErrorMap.h"

namespace orv::pxn {

const SenseErrorRow SenseErrorMap[] = {
    {0, 0x0000, -4523},   // NO SENSE
    {1, 0x3700, -4523},   // RECOVERED ERROR
    {2, 0x0401, -4400},   // NOT READY
    {2, 0x0000, -4400},
    {3, 0x3600, -4791},   // MEDIUM ERROR
    {3, 0x3A00, -4401},
    {3, 0x6000, -4430},
    {3, 0x8000, -4426},
    {3, 0x8001, -4429},
    {3, 0x8002, -4426},
    {3, 0x8101, -4619},
    {3, 0x8102, -4710},
    {3, 0x8104, -4707},
    {3, 0x8105, -4709},
    {4, 0x8001, -4431},   // HARDWARE ERROR
    {4, 0x8002, -4431},
    {4, 0x8003, -4431},
    {4, 0x8004, -4431},
    {5, 0x1A00, -4408},   // ILLEGAL REQUEST
    {5, 0x2000, -4408},
    {5, 0x2400, -4408},
    {5, 0x2500, -4408},
    {5, 0x2600, -4408},
    {5, 0x2C00, -4438},
    {5, 0x2C01, -4408},
    {5, 0x3D00, -4408},
    {5, 0x3A00, -4401},
    {5, 0x5500, -4708},
    {6, 0x2900, -4400},   // UNIT ATTENTION
    {6, 0x2A00, -4523},
    {11, 0x0000, -4523},  // ABORTED COMMAND
    {11, 0x4500, -4523},
    {11, 0x4700, -4523},
    {11, 0x4800, -4523},
    {11, 0x4900, -4523},
    {11, 0x8000, -4410},
    {14, 0x3B0D, -4761},  // MISCOMPARE
    {14, 0x3B0E, -4762},
    {7, 0x0100, -4433},   // DATA PROTECT
    {7, 0x0101, -4763},
    {7, 0x0102, -4433},
    {7, 0x0103, -4432},
};

const size_t kSenseErrorMapRows = sizeof SenseErrorMap / sizeof SenseErrorMap[0];
static_assert(sizeof SenseErrorMap / sizeof SenseErrorMap[0] == 42, "the sense map has 42 rows");

}  // namespace orv::pxn
