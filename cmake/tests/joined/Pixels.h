// Calls the Scale(double) of the file's level from orv::pixels. Read for the
// first time after a "using namespace orv::levels;", its lookup of Scale
// would come to the file's level and find orv::levels' Scale(int) there too,
// the better match for Half(3).
#pragma once

inline double Scale(double value) { return value / 2; }

namespace orv::pixels {
inline double Half(int value) { return Scale(value); }
}  // namespace orv::pixels
