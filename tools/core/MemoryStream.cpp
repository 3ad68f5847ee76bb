/*
 * Input and output live in separate vectors, so written bytes are not read back; reads move a
 * cursor through the input.
 */
#include "MemoryStream.h"

#include <cstring>

namespace orv::toolpipe {

int32_t MemoryStream::read(void* to, size_t count) {
    if (count > left()) {
        // A short read copies nothing yet uses up the rest, so left() becomes 0.
        m_read = m_input.size();
        return kResultFail;
    }
    if (count) std::memcpy(to, m_input.data() + m_read, count);
    m_read += count;
    return kResultOk;
}

int32_t MemoryStream::write(const void* from, size_t count) {
    const uint8_t* bytes = static_cast<const uint8_t*>(from);
    m_written.insert(m_written.end(), bytes, bytes + count);
    ++m_writes;
    return kResultOk;
}

void MemoryStream::feed(const void* bytes, size_t count) {
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    m_input.insert(m_input.end(), b, b + count);
}

}  // namespace orv::toolpipe
