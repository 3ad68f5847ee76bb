// The holder of one image's pixel block: small blocks from the process heap,
// page-sized ones from virtual memory, each freed by its own call.
#pragma once

#include <cstdint>

namespace orv {

class ImageBuffer {
public:
    enum class Kind : uint8_t { None, Heap, Virtual };

    // Blocks up to this size come from the heap so that bands and small pieces
    // stay cheap; larger pages come from VirtualAlloc and do not fragment it.
    static constexpr uint32_t kHeapLimitBytes = 102400;

    ImageBuffer() = default;
    ~ImageBuffer() { free(); }
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;

    // Frees any block held, then allocates `bytes` (content undefined). Null on failure.
    uint8_t* allocate(uint32_t bytes);
    void free();

    Kind kind() const { return m_kind; }
    uint8_t* address() const { return m_address; }
    uint32_t size() const { return m_size; }

private:
    Kind m_kind = Kind::None;
    uint8_t* m_address = nullptr;
    uint32_t m_size = 0;
};

}  // namespace orv
