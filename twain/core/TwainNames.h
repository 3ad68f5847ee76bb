// The name tables of the call trace: {value, name} rows looked up by exact
// value, first match first. A value without a row prints in hexadecimal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orv::twain {

struct NameRow {
    int32_t value;
    const char* name;
};
using NameTable = std::span<const NameRow>;

// The tables (rows in lookup order).
NameTable DataTypeNames();        // DAT_       34 rows
NameTable MessageNames();         // MSG_       39 rows
NameTable ReturnCodeNames();      // TWRC_      11 rows
NameTable ConditionCodeNames();   // TWCC_      25 rows
NameTable ItemTypeNames();        // TWTY_INT8 .. TWTY_UNI512
NameTable ContainerTypeNames();   // TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE
NameTable LanguageNames();        // TWLG_      115 rows
NameTable CountryNames();         // TWCY_      239 rows
NameTable ExtImageInfoNames();    // TWEI_      63 rows
NameTable PaletteTypeNames();     // TWPA_
NameTable CapabilityNames();      // CAP_, ICAP_, ACAP_ and the custom ids: 431 rows
NameTable WindowMessageNames();   // WM_        187 rows
NameTable DeviceEventNames();     // TWDE_
NameTable FileTypeNames();        // TWFY_
NameTable DirectionNames();       // TWDR_
NameTable FileFormatNames();      // TWFF_

// The named values of a capability whose values have constants (ICAP_PIXELTYPE
// and the others of the trace); empty for any other capability.
// CAP_SUPPORTEDCAPS answers CapabilityNames().
NameTable CapabilityValueNames(uint16_t cap);
// The same for the extended image information items (bar code type, patch
// code, bar code rotation, deskew status).
NameTable ExtImageInfoValueNames(uint16_t infoId);

const char* FindName(NameTable table, int32_t value);  // null without a row
std::string Name16(NameTable table, uint32_t value);   // name or "%#04x"
std::string Name32(NameTable table, uint32_t value);   // name or "%#08x"

// Data group bits joined with " | " (DG_CONTROL, DG_IMAGE, DG_AUDIO); other
// bits follow as one hexadecimal number; no bit at all gives "%#08x".
std::string GroupNames(uint32_t group);
// Query-support flags joined with " | " (TWQC_GET .. TWQC_RESET), the same way.
std::string QuerySupportNames(uint32_t flags);

}  // namespace orv::twain
