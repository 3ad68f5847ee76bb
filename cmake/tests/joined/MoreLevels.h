// Another overload of orv::levels' Scale, in a header Levels.cpp does not
// include.
#pragma once

namespace orv::levels {
inline long Scale(long level) { return level * 3; }
}  // namespace orv::levels
