// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2-HMAC-SHA-256
// (RFC 8018): what the login records of the service tool are made with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace heron {

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    static constexpr size_t kBlockBytes = 64;

    Sha256() { Reset(); }
    void Reset();
    void Update(const uint8_t* data, size_t size);
    Sha256Digest Final();

private:
    void Block(const uint8_t* block);

    uint32_t m_state[8];
    uint8_t m_buffer[kBlockBytes];
    size_t m_used = 0;
    uint64_t m_total = 0;
};

Sha256Digest Sha256Of(const uint8_t* data, size_t size);

// Writes `outSize` bytes of PBKDF2-HMAC-SHA-256 into `out`. `iterations` 0 is taken as 1.
void Pbkdf2Sha256(const uint8_t* password, size_t passwordSize, const uint8_t* salt, size_t saltSize,
                  uint32_t iterations, uint8_t* out, size_t outSize);

// Overwrites memory the compiler may not drop as dead (a typed login word).
void WipeBytes(void* data, size_t size);

}  // namespace heron
