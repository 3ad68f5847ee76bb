/*
 * Helpers for the driver's tags: the flatbed test, the index names of a tag and the translated
 * text of a choice. A missing driver, index or list is answered with FALSE, no names or an empty
 * text.
 */
#include "DriverTag.h"

#include <memory>

#include "KitRuntime.h"
#include "SDKDriver.h"

namespace orv::pxn {

namespace {
constexpr const char* kWindowIndex[] = {"Window"};
constexpr const char* kWindowThenSubWindow[] = {"Window", "SubWindow"};
}  // namespace

BYTE DriverIsFlatbedProfile(SDK_DRIVERC* driver) { return driver ? driver->IsFlatbedProfile() : FALSE; }

int IndexTagNames(TagIndex index, const char* const** names) {
    switch (index) {
    case TagIndex::kWindow:
        *names = kWindowIndex;
        return 1;
    case TagIndex::kWindowThenSubWindow:
        *names = kWindowThenSubWindow;
        return 2;
    case TagIndex::kNone:
    default:
        *names = nullptr;
        return 0;
    }
}

const char* TranslatedChoiceText(SDKChoiceC* choices, int i, const char* (*text)(int32_t value)) {
    static std::string shown;  // valid until the next call, for any tag
    shown.clear();
    int32_t value = 0;
    // The range test precedes the cast to 16 bits, so 65536 cannot pass as 0.
    if (choices && i >= 0 && i < choices->Count() && choices->GetLong(static_cast<uint16_t>(i), &value))
        shown = kit::KitTranslate(text(value));
    return shown.c_str();
}

}  // namespace orv::pxn
