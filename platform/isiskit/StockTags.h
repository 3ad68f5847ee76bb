// The kit's standard tags: number, settings-file name, kind and stock choices
// of the standard ISIS tags. A driver's standard tag object is made from a
// number; it takes everything else from this table.
#pragma once

#include <cstdint>
#include <string>

#include "SDKTag.h"

namespace orv::kit {

enum StockChoiceKind {
    kStockAny,            // any value; default a (text: none)
    kStockRange,          // a .. b step c, default d
    kStockList,           // the values of list, default d
    kStockResolutions,    // the driver's resolution capabilities
    kStockPageSizes,      // the driver's page size capabilities (texts)
    kStockDithers,        // the driver's halftone capabilities (texts)
};

struct StockTagDef {
    uint16_t number;
    const char* name;
    isis::TagType type;
    StockChoiceKind choice;
    int32_t a, b, c, d;
    const int32_t* list;
    int listCount;
};

// The row of a standard tag, null when the kit has none.
const StockTagDef* FindStockTag(uint16_t number);
// The stock choice list of a row, for a driver.
SDKChoiceC* MakeStockChoices(const StockTagDef& def, SDKDriverBaseC* driver);

// The settings-file name of a standard tag: the given one, else the table's.
std::string StockTagName(uint16_t number, const char* name);

// Standard tag classes: number, name and choices from the table (the base
// class's choices when the number has no row).
template <typename Base>
class SDKStdTagC : public Base {
public:
    SDKStdTagC(SDKDriverBaseC* driver, uint16_t number, const char* name = nullptr)
        : Base(driver, StockTagName(number, name).c_str()), m_number(number) {}
    uint16_t TagNumber() override { return m_number; }
    SDKChoiceC* GetChoiceList() override {
        const StockTagDef* def = FindStockTag(m_number);
        return def ? MakeStockChoices(*def, this->m_pKitDriver) : Base::GetChoiceList();
    }

protected:
    uint16_t m_number;
};

using SDKStdTagLongC = SDKStdTagC<SDKTagLongC>;
using SDKStdTagRatC = SDKStdTagC<SDKTagRatC>;
using SDKStdTagAsciiC = SDKStdTagC<SDKTagAsciiC>;

}  // namespace orv::kit
