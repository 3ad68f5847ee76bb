// The image bytes of a segment whose READ reported the end of the page.
#pragma once

#include <cstdint>

namespace kestrel {

// `information` is the end-of-page sense's information field; `before` the
// bytes that the first READ of a split segment delivered when the second READ
// reported the end (0 when the end came with the first or only READ);
// `asked` the segment's bytes. Units count the segment's bytes, or only those
// of the READ that reported the end: a count that cannot be the segment's
// (fewer bytes than the first READ already delivered, or not whole lines)
// while the READ's count gives whole lines is taken as the READ's. Never more
// than the segment.
uint32_t EndOfPageValidBytes(uint32_t information, uint32_t before, uint32_t asked, uint32_t bytesPerLine);

}  // namespace kestrel
