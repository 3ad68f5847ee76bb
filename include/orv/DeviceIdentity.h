// The PLT-470's USB identity: what the still-image driver's descriptor request
// (control code 0x80002018) answers, and what the low-level driver looks for.
#ifndef ORV_DEVICEIDENTITY_H
#define ORV_DEVICEIDENTITY_H

#define ORV_PLT470_VENDOR_ID   0x0A82u
#define ORV_PLT470_PRODUCT_ID  0x4712u
#define ORV_PLT470_RELEASE     0x0100u
#define ORV_PLT470_LANGUAGE    0x0409u

// Get-device-descriptor control code of the USB still-image driver.
#define ORV_IOCTL_GET_DEVICE_DESCRIPTOR 0x80002018u

#ifdef __cplusplus
#include <cstdint>
namespace orv {
#pragma pack(push, 1)
// The 8 bytes that control code answers, host order.
struct UsbDeviceDescriptor {
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t release;
    std::uint16_t language;
};
#pragma pack(pop)
static_assert(sizeof(UsbDeviceDescriptor) == 8, "descriptor reply is 8 bytes");
}  // namespace orv
#endif

#endif
