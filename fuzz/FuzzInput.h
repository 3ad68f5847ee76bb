// What every fuzz target shares: the input read as a stream of fields, and a
// check that ends the run as a crash (libFuzzer saves the input) when a
// property of the code under test does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvfuzz {

// Fields taken from the front of the input; past its end they read as zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t U8() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Little-endian; the low part is taken first.
    uint16_t U16() {
        const uint16_t low = U8();
        return uint16_t(low | U8() << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | uint32_t(U16()) << 16;
    }
    bool Bit() { return U8() & 1; }
    // `count` bytes, zero where the input has ended.
    std::vector<uint8_t> Bytes(size_t count) {
        std::vector<uint8_t> out(count, 0);
        const size_t n = count < Left() ? count : Left();
        if (n) std::memcpy(out.data(), m_data + m_pos, n);
        m_pos += n;
        return out;
    }
    // Everything not taken yet.
    std::vector<uint8_t> Rest() { return Bytes(Left()); }
    size_t Left() const { return m_size - m_pos; }
    bool Empty() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

}  // namespace orvfuzz

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::orvfuzz::Fail(__FILE__, __LINE__, #condition))
