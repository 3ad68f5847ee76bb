/*
 * Keeps at most one pixel block, and m_kind records which allocator it came from so that free can
 * pick the matching call.
 */
#include "ImageBuffer.h"

#include <windows.h>

#ifdef ORV_TOOL_IMAGES
#include "ToolLog.h"
#define LogTrace ToolLogPrintf
#else
#include "InfoLog.h"
#endif

namespace orv {

uint8_t* ImageBuffer::allocate(uint32_t bytes) {
    // The old block goes first, so a failed allocation leaves the holder empty, with size 0 and
    // kind None.
    free();
    if (bytes <= kHeapLimitBytes) {
        m_address = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
        m_kind = Kind::Heap;
    } else {
        m_address = static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
        if (!m_address) LogTrace("VirtualAlloc() error(%d). size is %d", static_cast<int>(GetLastError()), static_cast<int>(bytes));
        m_kind = Kind::Virtual;
    }
    m_size = m_address ? bytes : 0;
    if (!m_address) m_kind = Kind::None;
    return m_address;
}

void ImageBuffer::free() {
    // An empty holder may be freed again: only the fields are reset.
    if (m_address) {
        if (m_kind == Kind::Virtual)
            VirtualFree(m_address, 0, MEM_RELEASE);
        else
            HeapFree(GetProcessHeap(), 0, m_address);
    }
    m_kind = Kind::None;
    m_address = nullptr;
    m_size = 0;
}

}  // namespace orv
