// One decoder per symbology: each tries to read a whole symbol whose first
// bar is black run k of the line, both quiet zones included, and checks the
// symbology's check characters. A symbol read backwards does not decode: the
// reader offers every line in both directions.
#pragma once

#include "LineHit.h"
#include "LineRuns.h"

namespace orvbar {

bool DecodeCode39(const LineRuns& runs, int k, SymbologyOptions options, LineHit& hit);
bool DecodeCode128(const LineRuns& runs, int k, SymbologyOptions options, LineHit& hit);
bool DecodeInterleaved25(const LineRuns& runs, int k, SymbologyOptions options, LineHit& hit);
// EAN-13 (UPC-A as EAN-13 with a leading 0) and EAN-8.
bool DecodeEan(const LineRuns& runs, int k, bool ean13, bool ean8, LineHit& hit);

}  // namespace orvbar
