/*
 * Hashes byte streams with SHA-256 and stretches a password into a key with PBKDF2 over HMAC.
 * Update gathers input into 64-byte blocks and hands full ones to Block, which mixes them into
 * m_state; Final pads the stream, writes the state out big-endian and resets the object.
 * HmacSha256 holds two hash objects already fed with the key pads, and Mac works on copies of
 * them, so one keyed object serves every round of a Pbkdf2Sha256 call.
 */
#include "Sha256.h"

#include <cstring>
#include <vector>

namespace heron {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must stay within 1..31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// HMAC with the key's inner and outer pads hashed once, so each PBKDF2 round
// costs two compressions of its own block only.
class HmacSha256 {
public:
    HmacSha256(const uint8_t* key, size_t keySize) {
        uint8_t block[Sha256::kBlockBytes] = {};
        // HMAC takes a key of one block: a longer one is replaced by its 32-byte digest, a shorter
        // one keeps the zeros that fill the block.
        if (keySize > Sha256::kBlockBytes) {
            Sha256Digest hashed = Sha256Of(key, keySize);
            memcpy(block, hashed.data(), hashed.size());
            WipeBytes(hashed.data(), hashed.size());
        } else if (keySize > 0) {
            memcpy(block, key, keySize);
        }
        uint8_t pad[Sha256::kBlockBytes];
        for (size_t i = 0; i < sizeof(pad); ++i) pad[i] = block[i] ^ 0x36;
        // The pad is exactly one block, so it is compressed at once and the object is left with an
        // empty buffer, ready to be copied.
        m_inner.Update(pad, sizeof(pad));
        for (size_t i = 0; i < sizeof(pad); ++i) pad[i] = block[i] ^ 0x5c;
        m_outer.Update(pad, sizeof(pad));
        WipeBytes(pad, sizeof(pad));
        WipeBytes(block, sizeof(block));
    }

    Sha256Digest Mac(const uint8_t* a, size_t aSize, const uint8_t* b = nullptr, size_t bSize = 0) const {
        // Work on a copy: Update and Final change the object, and Final resets it to an unkeyed
        // state, which would spoil the next Mac.
        Sha256 inner = m_inner;
        inner.Update(a, aSize);
        if (bSize) inner.Update(b, bSize);
        Sha256Digest innerDigest = inner.Final();
        Sha256 outer = m_outer;
        outer.Update(innerDigest.data(), innerDigest.size());
        return outer.Final();
    }

private:
    Sha256 m_inner;
    Sha256 m_outer;
};

}  // namespace

void Sha256::Reset() {
    memcpy(m_state, kInitial, sizeof(m_state));
    m_used = 0;
    m_total = 0;
}

void Sha256::Block(const uint8_t* p) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    // The sums wrap modulo 2^32, as SHA-256 requires, hence the unsigned words.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

// Between calls m_used stays below 64. With an empty buffer, 100 bytes compress 64 straight from
// the caller's memory and leave 36 buffered.
void Sha256::Update(const uint8_t* data, size_t size) {
    m_total += size;
    while (size > 0) {
        // Only an empty buffer allows this shortcut; otherwise bytes already waiting would be
        // hashed after later ones.
        if (m_used == 0 && size >= kBlockBytes) {
            Block(data);
            data += kBlockBytes;
            size -= kBlockBytes;
            continue;
        }
        const size_t take = size < kBlockBytes - m_used ? size : kBlockBytes - m_used;
        memcpy(m_buffer + m_used, data, take);
        m_used += take;
        data += take;
        size -= take;
        if (m_used == kBlockBytes) {
            Block(m_buffer);
            m_used = 0;
        }
    }
}

Sha256Digest Sha256::Final() {
    // Taken before the padding, because Update counts the padding bytes in m_total too.
    const uint64_t bits = m_total * 8;
    const uint8_t one = 0x80;
    Update(&one, 1);
    // Zeros run until 8 bytes of a block are left. After "abc" and 0x80 that is 52 of them; a
    // 56-byte message stands at 57 by then, so they fill that block and 56 bytes of the next.
    const uint8_t zero = 0;
    while (m_used != kBlockBytes - 8) Update(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
    // These 8 bytes complete the block, so Update compresses it and m_state is final before it is
    // read below.
    Update(length, sizeof(length));
    Sha256Digest digest;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(m_state[i] >> (24 - 8 * j));
    WipeBytes(m_buffer, sizeof(m_buffer));
    Reset();
    return digest;
}

Sha256Digest Sha256Of(const uint8_t* data, size_t size) {
    Sha256 hash;
    hash.Update(data, size);
    return hash.Final();
}

void Pbkdf2Sha256(const uint8_t* password, size_t passwordSize, const uint8_t* salt, size_t saltSize,
                  uint32_t iterations, uint8_t* out, size_t outSize) {
    if (iterations == 0) iterations = 1;
    const HmacSha256 mac(password, passwordSize);
    // The block number starts at 1 and follows the salt in big-endian order; 64 bytes of output
    // use blocks 1 and 2.
    for (uint32_t blockIndex = 1; outSize > 0; ++blockIndex) {
        const uint8_t counter[4] = {uint8_t(blockIndex >> 24), uint8_t(blockIndex >> 16), uint8_t(blockIndex >> 8),
                                    uint8_t(blockIndex)};
        Sha256Digest u = mac.Mac(salt, saltSize, counter, sizeof(counter));
        Sha256Digest t = u;
        // Starts at 1 because the salted Mac above is already the first iteration; each later one
        // hashes the previous result and is XORed into t.
        for (uint32_t i = 1; i < iterations; ++i) {
            u = mac.Mac(u.data(), u.size());
            for (size_t k = 0; k < t.size(); ++k) t[k] ^= u[k];
        }
        // The last block may be cut short: 40 bytes take 32, then 8.
        const size_t take = outSize < t.size() ? outSize : t.size();
        memcpy(out, t.data(), take);
        out += take;
        outSize -= take;
        WipeBytes(u.data(), u.size());
        WipeBytes(t.data(), t.size());
    }
}

void WipeBytes(void* data, size_t size) {
    // Writes through a volatile pointer must be carried out even if the memory is not read again.
    volatile uint8_t* p = static_cast<volatile uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

}  // namespace heron
