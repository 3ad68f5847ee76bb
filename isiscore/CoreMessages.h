// ISIS messages that only the core's message table names (the shared ids are
// in orv/IsisMessages.h).
#pragma once

#include <cstdint>

namespace orv::core {

enum CoreOnlyMessage : uint16_t {
    PIX_TAG_CREATE = 0x300,
    PIX_TAG_DELETE = 0x301,
    PIX_TAG_CHECK = 0x350,
    PIX_TAG_SET_LONG_MANY = 0x370,
    PIX_TAG_SET_SHORT_MANY = 0x371,
    PIX_TAG_SET_BYTE_MANY = 0x372,
    PIX_TAG_GET_LONG_MANY = 0x380,
    PIX_CHOICE_CREATE1 = 0x400,
    PIX_CHOICE_CREATE2 = 0x401,
    PIX_CHOICE_DELETE = 0x402,
    PIX_CHOICE_MAXID = 0x403,
    PIX_CHOICE_SET_NEXT = 0x423,
    // Three further choice messages of the kit that the core swallows.
    PIX_CHOICE_KIT_424 = 0x424,
    PIX_CHOICE_KIT_425 = 0x425,
    PIX_CHOICE_KIT_426 = 0x426,
};

}  // namespace orv::core
