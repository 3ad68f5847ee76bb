// The device models the low-level driver's switch knows, by model index: the
// name text and USB identity each case constructs its scanner class with, and
// the interface type that picks its transport. The simulated unit answers with
// the same identity when it acts as a model, so both read this one table.
#ifndef ORV_MODELTABLE_H
#define ORV_MODELTABLE_H

#include "DeviceIdentity.h"

#ifdef __cplusplus
#include <cstdint>

namespace orv {

// Which scanner class a case makes.
enum class ModelClass : std::uint8_t {
    Model1, Model4, Model5, Model7, Model9, Model10, Model11, Model12, Model13, Model14, Model15,
    Flatbed, Model17, Model18, Model19, Model20,
};

struct ModelEntry {
    int index;
    ModelClass kind;
    int interfaceType;  // 1 SCSI pass-through, 3 USB, 5 the second transport set
    const char* name;   // empty where the case passes none
    std::uint16_t vendorId;
    std::uint16_t productId;
};

constexpr int kModelCount = 22;

// The flatbed unit keeps its own identity (16) and its second one (22); the
// others are this driver family's own numbers. The SCSI models are found by
// their INQUIRY, not by a USB identity.
constexpr ModelEntry kModels[kModelCount] = {
    {1, ModelClass::Model1, 3, "PLT-110", ORV_PLT470_VENDOR_ID, 0x4801},
    {2, ModelClass::Model1, 3, "PLT-120", ORV_PLT470_VENDOR_ID, 0x4802},
    {3, ModelClass::Model1, 3, "PLT-130", ORV_PLT470_VENDOR_ID, 0x4803},
    {4, ModelClass::Model4, 3, "PLT-140", ORV_PLT470_VENDOR_ID, 0x4804},
    {5, ModelClass::Model5, 3, "PLT-250", ORV_PLT470_VENDOR_ID, 0x4805},
    {6, ModelClass::Model5, 3, "PLT-260", ORV_PLT470_VENDOR_ID, 0x4806},
    {7, ModelClass::Model7, 5, "PLT-370", ORV_PLT470_VENDOR_ID, 0x4807},
    {8, ModelClass::Model1, 3, "PLT-180", ORV_PLT470_VENDOR_ID, 0x4808},
    {9, ModelClass::Model9, 1, "PLT-290", 0, 0},
    {10, ModelClass::Model10, 1, "PLT-300", 0, 0},
    {11, ModelClass::Model11, 5, "PLT-311", ORV_PLT470_VENDOR_ID, 0x4811},
    {12, ModelClass::Model12, 5, "", ORV_PLT470_VENDOR_ID, 0x4812},
    {13, ModelClass::Model13, 5, "", ORV_PLT470_VENDOR_ID, 0x4813},
    {14, ModelClass::Model14, 5, "", ORV_PLT470_VENDOR_ID, 0x4814},
    {15, ModelClass::Model15, 5, "", ORV_PLT470_VENDOR_ID, 0x4815},
    {16, ModelClass::Flatbed, 3, "", ORV_PLT470_VENDOR_ID, ORV_PLT470_PRODUCT_ID},
    {17, ModelClass::Model17, 3, "", ORV_PLT470_VENDOR_ID, 0x4817},
    {18, ModelClass::Model18, 3, "", ORV_PLT470_VENDOR_ID, 0x4818},
    {19, ModelClass::Model19, 5, "", ORV_PLT470_VENDOR_ID, 0x4819},
    {20, ModelClass::Model20, 5, "", ORV_PLT470_VENDOR_ID, 0x4820},
    {21, ModelClass::Model15, 5, "", ORV_PLT470_VENDOR_ID, 0x4821},
    {22, ModelClass::Flatbed, 3, "", ORV_PLT470_VENDOR_ID, 0x4713},
};

// The entry of a model index; null outside 1 to 22.
constexpr const ModelEntry* FindModel(int index) {
    return index >= 1 && index <= kModelCount ? &kModels[index - 1] : nullptr;
}

// The first family and the flatbed model; the second family starts at model 7.
constexpr bool IsSecondFamily(ModelClass kind) {
    return kind == ModelClass::Model7 || kind == ModelClass::Model11 || kind == ModelClass::Model12 ||
           kind == ModelClass::Model13 || kind == ModelClass::Model14 || kind == ModelClass::Model15 ||
           kind == ModelClass::Model19 || kind == ModelClass::Model20;
}

}  // namespace orv
#endif

#endif
