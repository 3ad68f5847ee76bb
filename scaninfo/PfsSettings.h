// The scan information's keys of "PFS.ini" beside this module, section [PFS];
// read on every use.
#pragma once

#include <cstdint>

namespace orv::pfs {

int32_t ChangeResMode();            // "change_res_mode", 0
int32_t ChangeAreaMode();           // "change_area_mode", 0
int32_t RotateType();               // "rotate_type", 0
int32_t SupportAutosizeArea();      // "SupportAutosizeArea", 0
int32_t FlatbedMaxWidthMud();       // "FLATBED_MAX_WIDTH_1200MUD", 10224
int32_t FlatbedMaxLengthMud();      // "FLATBED_MAX_LENGTH_1200MUD", 16800

}  // namespace orv::pfs
