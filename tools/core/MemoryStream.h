// A byte stream over memory: what was written, and what is left to read.
// Tests and the fuzz target play a peer with it.
#pragma once

#include <cstdint>
#include <vector>

#include "PipeProtocol.h"

namespace orv::toolpipe {

class MemoryStream final : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> input) : m_input(std::move(input)) {}

    // A read past the input fails with kResultFail (a peer that closed its end).
    int32_t read(void* to, size_t count) override;
    int32_t write(const void* from, size_t count) override;

    const std::vector<uint8_t>& written() const { return m_written; }
    size_t writes() const { return m_writes; }
    size_t left() const { return m_input.size() - m_read; }
    // Appends input for the next reads.
    void feed(const void* bytes, size_t count);
    void feed_int(int32_t value) { feed(&value, sizeof value); }

private:
    std::vector<uint8_t> m_input;
    size_t m_read = 0;
    std::vector<uint8_t> m_written;
    size_t m_writes = 0;
};

}  // namespace orv::toolpipe
