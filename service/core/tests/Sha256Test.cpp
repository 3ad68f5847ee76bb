// SHA-256 against the NIST examples, PBKDF2-HMAC-SHA-256 against RFC 7914 §11.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sha256.h"

namespace {

// Two lower-case digits a byte, high half first, to match the spelling of the expected digests:
// 0x0a gives "0a".
std::string Hex(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// The pointer is into `text` and lasts only as long as that string, so callers pass strings that
// outlive the hash call.
const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

struct HashCase {
    const char* name;
    std::string message;
    const char* digest;
};

// The lengths cover the padding: nothing at all, a part of a block, and 56 bytes. A million bytes
// is 15625 whole blocks, so there the padding takes a block of its own.
TEST(Sha256, NistExamples) {
    const HashCase cases[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.name);
        heron::Sha256Digest digest = heron::Sha256Of(Bytes(c.message), c.message.size());
        EXPECT_EQ(c.digest, Hex(digest.data(), digest.size()));
    }
}

// Pieces of any size, crossing block ends, give the digest of the whole.
TEST(Sha256, PiecewiseUpdateEqualsWhole) {
    const std::string message(1000000, 'a');
    // Pieces of 63 and 65 keep shifting against the 64-byte block: after one piece of 65 a single
    // byte waits in the buffer, after two there are 2. Pieces of 64 and 4096 leave the buffer
    // empty.
    for (size_t piece : {1u, 63u, 64u, 65u, 4096u}) {
        heron::Sha256 hash;
        for (size_t at = 0; at < message.size(); at += piece)
            hash.Update(Bytes(message) + at, std::min(piece, message.size() - at));
        heron::Sha256Digest digest = hash.Final();
        EXPECT_EQ("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
                  Hex(digest.data(), digest.size()))
            << "pieces of " << piece;
    }
}

struct Pbkdf2Case {
    std::string password;
    std::string salt;
    uint32_t iterations;
    const char* key;
};

// Always asks for 64 bytes, so each expected key must be 128 hex digits long.
void CheckPbkdf2(const Pbkdf2Case& c) {
    std::vector<uint8_t> key(64);
    heron::Pbkdf2Sha256(Bytes(c.password), c.password.size(), Bytes(c.salt), c.salt.size(), c.iterations, key.data(),
                        key.size());
    EXPECT_EQ(c.key, Hex(key.data(), key.size())) << c.password << " / " << c.salt << " / " << c.iterations;
}

// 64 bytes: two PBKDF2 blocks, so the block counter is covered too.
TEST(Pbkdf2Sha256, Rfc7914One) {
    CheckPbkdf2({"passwd", "salt", 1,
                 "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                 "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"});
}

// Many rounds exercise the chain in which each result feeds the next, which a single round never
// enters.
TEST(Pbkdf2Sha256, Rfc7914Long) {
    CheckPbkdf2({"Password", "NaCl", 80000,
                 "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                 "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"});
}

}  // namespace
