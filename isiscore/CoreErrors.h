// ISIS codes only the core produces (the shared ones: orv/IsisErrors.h).
#pragma once

namespace orv::core {

constexpr int kNullOutPointer = -4501;       // a null out pointer or call-back
constexpr int kFlatbedInitFailed = -4405;    // a positive result of the flatbed's Init
constexpr int kBadTag = -4502;               // PIX_ERR_BADTAG

}  // namespace orv::core
