// The driver's tag classes: what every tag of PLT470.pxn settles on top of
// its kit class (a standard class for the standard tags, a kit base class for
// the others). One row of DriverTagTable.cpp describes each tag; the tags
// whose choices come from the ISIS core add their own classes on top
// (CoreChoiceTags.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "SDKChoice.h"
#include "SDKTag.h"
#include "StockTags.h"

namespace orv::pxn {

class SDK_DRIVERC;
using kit::Rational;
using kit::SDKChoiceC;

// Flags of a row.
enum : uint32_t {
    kTagSaved = 0x1,          // in the settings file
    kTagNoScanValues = 0x2,   // values from the scan queue are not stored
    kTagNeverLocked = 0x4,    // the kit's dialogs never show it read-only
    kTagPlainChoices = 0x8,   // its choice objects carry choice flags 0
};

// The tags whose values select a tag's value set.
enum class TagIndex { kNone, kWindow, kWindowThenSubWindow };

// How a row's choices are made.
enum class ChoiceRule {
    kClass,    // the class's own (the kit's stock list, or a class of CoreChoiceTags.h)
    kList,     // values, default def
    kRange,    // low .. high by step, default def, elements per value
    kAnyRaw,   // every value; the default is the current raw value
    kAnyText,  // every text; the default is defaultText, or the current text when null
    kCustom,   // choices (from the driver's capabilities)
};

struct DriverTagRow {
    const char* name;
    uint16_t number = 0;  // the driver's own number; 0: the kit class's
    uint32_t flags = 0;
    uint32_t twain = 0;  // PIX_TAG_GET_TWAININFO
    TagIndex index = TagIndex::kNone;
    ChoiceRule rule = ChoiceRule::kClass;
    std::span<const int32_t> values = {};
    int32_t low = 0, high = 0, step = 1, def = 0;
    int elements = 1;
    const char* defaultText = nullptr;
    SDKChoiceC* (*choices)(SDK_DRIVERC* driver, uint32_t choiceFlags) = nullptr;
    BOOL (*enabled)(SDK_DRIVERC* driver) = nullptr;    // null: the class's test
    int32_t (*disabled)(SDK_DRIVERC* driver) = nullptr;  // null: 0
    const char* (*text)(int32_t value) = nullptr;       // choice texts by value; null: the kit's
};

// The parts of a driver tag that need the driver class (DriverTag.cpp).
BYTE DriverIsFlatbedProfile(SDK_DRIVERC* driver);
int IndexTagNames(TagIndex index, const char* const** names);
// Choice i's text: the row's text of its value, through the kit's translation.
const char* TranslatedChoiceText(SDKChoiceC* choices, int i, const char* (*text)(int32_t value));

template <typename Base>
class CDriverTagC : public Base {
public:
    // The kit class's own arguments follow the driver and the row.
    template <typename... Args>
    CDriverTagC(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver, Args&&... args)
        : Base(kitDriver, std::forward<Args>(args)...),
          m_pDriver(driver),
          m_row(row),
          m_flatbedName(std::string(this->m_name) + "_flatbed") {}

    // The settings-file key of the flatbed's copy while the core saves or restores it.
    const char* GetName() override {
        return DriverIsFlatbedProfile(m_pDriver) ? m_flatbedName.c_str() : this->m_name.c_str();
    }
    uint16_t TagNumber() override { return m_row.number ? m_row.number : Base::TagNumber(); }
    BOOL IsSavedToFile() override { return (m_row.flags & kTagSaved) != 0; }
    BOOL TakesScanValues() override { return (m_row.flags & kTagNoScanValues) == 0; }
    BOOL IsLocked() override { return (m_row.flags & kTagNeverLocked) ? FALSE : Base::IsLocked(); }
    BOOL IsEnabled() override { return m_row.enabled ? m_row.enabled(m_pDriver) : Base::IsEnabled(); }
    int32_t GetDisabledValue() override { return m_row.disabled ? m_row.disabled(m_pDriver) : 0; }
    uint32_t GetTwainInfo() override { return m_row.twain; }
    int GetIndexTags(const char* const** names) override { return IndexTagNames(m_row.index, names); }

    // Rational values belong to rational tags; the others answer 1/1.
    void SetRationalValue(int i, Rational value) override {
        if (this->Type() == isis::kTagTypeRational) Base::SetRationalValue(i, value);
    }
    Rational GetRationalValue(int i) override {
        return this->Type() == isis::kTagTypeRational ? Base::GetRationalValue(i) : Rational{1, 1};
    }

    SDKChoiceC* GetChoiceList() override {
        const uint32_t flags = (m_row.flags & kTagPlainChoices) ? 0 : this->m_dwChoiceFlags;
        switch (m_row.rule) {
        case ChoiceRule::kList:
            return new kit::SDKChoiceListLongC(std::vector<int32_t>(m_row.values.begin(), m_row.values.end()),
                                               m_row.def, flags);
        case ChoiceRule::kRange:
            return new kit::SDKChoiceRangeC(Rational{m_row.low, 1}, Rational{m_row.high, 1}, Rational{m_row.step, 1},
                                            Rational{m_row.def, 1}, m_row.elements, flags);
        case ChoiceRule::kAnyRaw: return new kit::SDKChoiceAnyLongC(this->StoredLong(0, 0), flags);
        case ChoiceRule::kAnyText:
            return new kit::SDKChoiceAnyAsciiC(m_row.defaultText ? std::string(m_row.defaultText)
                                                                 : this->StoredAscii(std::string()),
                                               flags);
        case ChoiceRule::kCustom: return m_row.choices(m_pDriver, flags);
        case ChoiceRule::kClass:
        default: return Base::GetChoiceList();
        }
    }

    const char* GetChoiceText(int i) override {
        if (!m_row.text) return Base::GetChoiceText(i);
        std::unique_ptr<SDKChoiceC> choices(this->GetChoices());
        return TranslatedChoiceText(choices.get(), i, m_row.text);
    }

    SDK_DRIVERC* Owner() const { return m_pDriver; }

protected:
    SDK_DRIVERC* m_pDriver;
    const DriverTagRow& m_row;
    const std::string m_flatbedName;
};

}  // namespace orv::pxn
