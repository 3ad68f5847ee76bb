// The kit's standard tags: number, settings-file name, kind and stock choices
// of the standard ISIS tags. A driver's standard tag object is made from a
// number; it takes everything else from this table.
#pragma once

#include <cstdint>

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

// Standard tag classes: number, name and choices from the table (any value
// when the number has no row).
class SDKStdTagLongC : public SDKTagLongC {
public:
    SDKStdTagLongC(SDKDriverBaseC* driver, uint16_t number, const char* name = nullptr);
    uint16_t TagNumber() override { return m_number; }
    SDKChoiceC* GetChoiceList() override;

protected:
    uint16_t m_number;
};

class SDKStdTagRatC : public SDKTagRatC {
public:
    SDKStdTagRatC(SDKDriverBaseC* driver, uint16_t number, const char* name = nullptr);
    uint16_t TagNumber() override { return m_number; }
    SDKChoiceC* GetChoiceList() override;

protected:
    uint16_t m_number;
};

class SDKStdTagAsciiC : public SDKTagAsciiC {
public:
    SDKStdTagAsciiC(SDKDriverBaseC* driver, uint16_t number, const char* name = nullptr);
    uint16_t TagNumber() override { return m_number; }
    SDKChoiceC* GetChoiceList() override;

protected:
    uint16_t m_number;
};

}  // namespace orv::kit
