// Builds container blocks byte by byte, as a source lays them out, for the
// tests of the container reader and the trace.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace twaintest {

class Bytes {
public:
    Bytes& u8(uint8_t v) { m_bytes.push_back(v); return *this; }
    Bytes& u16(uint16_t v) { return raw(&v, 2); }
    Bytes& u32(uint32_t v) { return raw(&v, 4); }
    Bytes& fix32(int16_t whole, uint16_t frac) { return u16(static_cast<uint16_t>(whole)).u16(frac); }
    // A text in a field of `field` bytes, zero-filled (no zero when it fills the field).
    Bytes& text(const std::string& s, size_t field) {
        std::vector<uint8_t> f(field, 0);
        std::memcpy(f.data(), s.data(), s.size() < field ? s.size() : field);
        return raw(f.data(), field);
    }
    Bytes& raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    const std::vector<uint8_t>& get() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

inline std::vector<uint8_t> OneValue(uint16_t type, uint32_t item) { return Bytes().u16(type).u32(item).get(); }

inline std::vector<uint8_t> Array16(uint16_t type, uint32_t count, std::initializer_list<uint16_t> items) {
    Bytes b;
    b.u16(type).u32(count);
    for (uint16_t i : items) b.u16(i);
    return b.get();
}

inline std::vector<uint8_t> Enum16(uint16_t type, uint32_t current, uint32_t deflt,
                                   std::initializer_list<uint16_t> items) {
    Bytes b;
    b.u16(type).u32(static_cast<uint32_t>(items.size())).u32(current).u32(deflt);
    for (uint16_t i : items) b.u16(i);
    return b.get();
}

}  // namespace twaintest
