// The driver's capability table for the kit and the identity it answers
// INQUIRY with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SDKDriverBaseC.h"

namespace orv::pxn {

// Section row, 131 capabilities, end row.
extern kit::SDKCapabilityC DriverCapabilities[];
constexpr size_t kDriverCapabilityRows = 132;  // without the end row

constexpr size_t kInquiryIdentityBytes = 36;
extern const uint8_t InquiryIdentity[kInquiryIdentityBytes];
constexpr uint8_t kOpInquiry = 0x12;

}  // namespace orv::pxn
