// What the sources here name.
#pragma once

namespace orv::levels {
inline int Scale(int level) { return level * 2; }
}  // namespace orv::levels
