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
    kStockArea,           // a pixel side of the area: 0 .. the driver's largest
                          // page at the current resolution (a: 0 across, 1
                          // along; b without one), step 1, default d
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
// The row of a standard tag without a number (Rescan, the orientations, ...).
const StockTagDef* FindNamedStockTag(const char* name);
// Whether a standard tag whose number depends on the driver's capabilities
// has it: Window (1690), ManualTimeout (1702), Group3Options (292).
bool StockNumberApplies(uint16_t number, SDKDriverBaseC* driver);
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
    uint16_t TagNumber() override { return StockNumberApplies(m_number, this->m_pKitDriver) ? m_number : 0; }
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

// Standard tags without a number: found by name, with an identity where the
// standard gives one; choices from the table of named rows.
template <typename Base>
class SDKStdNamedTagC : public Base {
public:
    SDKStdNamedTagC(SDKDriverBaseC* driver, const char* name, uint32_t id = 0) : Base(driver, name), m_id(id) {}
    uint32_t TagId() override { return m_id; }
    SDKChoiceC* GetChoiceList() override {
        const StockTagDef* def = FindNamedStockTag(this->m_name.c_str());
        return def ? MakeStockChoices(*def, this->m_pKitDriver) : Base::GetChoiceList();
    }

protected:
    uint32_t m_id;
};

using SDKStdNamedLongC = SDKStdNamedTagC<SDKTagLongC>;

// Rescan: asks for the last page again, which only a running batch has.
class SDKStdRescanC : public SDKStdNamedLongC {
public:
    explicit SDKStdRescanC(SDKDriverBaseC* driver) : SDKStdNamedLongC(driver, "Rescan") {}
    BOOL IsEnabled() override;
};

// An area tag in inches (XPositionInch, ...): a view of its pixel tag at the
// current resolution. Written in inches, the pixel tag takes the nearest
// pixel; the pixel value reads back in inches, reduced.
class SDKStdAreaInchC : public SDKStdNamedTagC<SDKTagRatC> {
public:
    SDKStdAreaInchC(SDKDriverBaseC* driver, const char* name, uint32_t id, uint16_t pixelTag, uint16_t resolutionTag)
        : SDKStdNamedTagC<SDKTagRatC>(driver, name, id), m_pixelTag(pixelTag), m_resolutionTag(resolutionTag) {}
    void SetRationalValue(int i, Rational value) override;
    Rational GetRationalValue(int i) override;

private:
    bool Resolution(SDKTagBaseC** pixels, Rational* resolution);
    uint16_t m_pixelTag, m_resolutionTag;
};

// Config_1 (1537): keeps the kit's own-name flag, set when the tag is made
// and cleared once any message has addressed the tag.
class SDKStdConfig1C : public SDKStdTagAsciiC {
public:
    explicit SDKStdConfig1C(SDKDriverBaseC* driver);
    void Addressed() override { m_bOwnName = 0; }
    bool OwnName() const { return m_bOwnName != 0; }

private:
    volatile BYTE m_bOwnName = 1;
};

}  // namespace orv::kit
