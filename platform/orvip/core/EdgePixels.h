// Edge emphasis for the edge entries: an unsharp mask over the 3 x 3
// neighbourhood of each sample (borders repeat their outermost line and
// column), stronger with the level 1..5; gray and interleaved colour, each
// channel on its own. A flat area stays as it is.
//
// Band-wise, each line needs the line below it, so a pass runs one line
// behind: the first band gives all its lines but the last, every later band
// gives as many lines as it brings (the held line first), and the finish gives
// the held line and the last band's lines. The pass's state lives in the
// library under the handle written to the record's +8.
#pragma once

#include <cstdint>

#include "orv/OrvIpApi.h"

namespace orv::ipcore {

// The level without the colour flag; the record's level is checked before.
int32_t EdgeStrength(int32_t level);

// dest and source describe images of one geometry (or the same image).
int32_t EmphasiseEdges(const IPImageDesc& dest, const IPImageDesc& source, int32_t strength);

// Band-wise: dest and source may be the same band. Start writes the lines it
// gives into dest->length and a new handle into params.in_progress; the
// continue call needs a dest of the source's length; finish needs a dest of
// the source's length plus the held line (source may describe no image),
// writes the lines it gave into dest->length and ends the pass (+8 = 0).
int32_t StartEdgeBands(IPImageDesc& dest, const IPImageDesc& source, EdgeParams& params);
int32_t ContinueEdgeBands(const IPImageDesc& dest, const IPImageDesc& source, const EdgeParams& params);
int32_t FinishEdgeBands(IPImageDesc& dest, const IPImageDesc* source, EdgeParams& params);
// Drops a pass under way (+8 = 0).
void EndEdgeBands(EdgeParams& params);

}  // namespace orv::ipcore
