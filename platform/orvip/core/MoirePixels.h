// ReduceMoire's work: a [1 2 1] x [1 2 1] low-pass against printed screens,
// then area resampling to the destination's size, for a whole page or band
// by band. Between bands the library keeps the last source line (its lower
// neighbour is still to come), the partly summed destination line and the
// positions; the record's +56 names that state, +72 tells how many more
// lines the end of the page may still hand out. The arguments are checked by
// the entry before these run.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// Command 0: a new state for the record's geometry; +56 names it.
int32_t MoireSetUp(ReduceMoireInfo& info);
// Command 4: frees the state (none is no error); +56 becomes 0.
int32_t MoireRelease(ReduceMoireInfo& info);
// Commands 1 (a new page), 2 and 3 (end of page; source may describe no
// image). dest->length comes back as the lines produced; kErrParameter
// without a set-up or a later band before a first, kErrGeometry for a band
// of another width or pixel format than the first, or a destination too
// short for what the call produces (nothing is written then).
int32_t MoireBand(IPImageDesc& dest, const IPImageDesc* source, ReduceMoireInfo& info);
// Command 5: source into dest, each at its own size; needs no set-up.
int32_t MoireWholePage(const IPImageDesc& dest, const IPImageDesc& source);

}  // namespace orv::ipcore
