// The call trace's lines for any call: data type, message, data argument and
// the one global block behind any handle or address it names.
//
// Input: data type, message, return code (16 bits each), the length of the
// data argument (16 bits), that many bytes, then the block. Properties: the
// last line is the return code's; nothing is read outside the data argument
// (bounded by TraceDataSize) or the block (sanitizers); every lock is
// released; a capability prints at most one ItemList line per item the block
// holds; a palette at most 256 colours; extended information at most
// kMaxTraceInfos entries.
#include <algorithm>

#include "FuzzInput.h"
#include "TwainTraceFormat.h"
#include "TwainValue.h"

using namespace orv::twain;

namespace {

class OneBlock : public TraceMemory {
public:
    explicit OneBlock(std::vector<uint8_t> block) : m_block(std::move(block)) {}
    std::span<const uint8_t> Lock(uint32_t handle) override {
        if (!handle || m_block.empty()) return {};
        ++locked;
        return m_block;
    }
    void Unlock(uint32_t) override { --locked; }
    std::span<const uint8_t> At(uint32_t address, size_t size) override {
        if (!address || m_block.size() < size) return {};
        return {m_block.data(), size};
    }
    size_t size() const { return m_block.size(); }
    int locked = 0;

private:
    std::vector<uint8_t> m_block;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    TraceCall call;
    call.group = DG_CONTROL;
    call.dat = in.U16();
    call.msg = in.U16();
    const uint16_t rc = in.U16();
    const size_t length = in.U16();
    // The argument in a buffer of exactly its length, so that reading past it is seen.
    std::vector<uint8_t> argument = in.Bytes(std::min(length, in.Left()));
    OneBlock memory(in.Rest());

    const size_t wanted = argument.empty() ? 0 : TraceDataSize(call.dat, argument.size() >= 4 ? argument.data() : nullptr);
    if (wanted > argument.size()) return 0;  // the caller hands over what the data type needs
    call.data = {argument.data(), wanted};
    call.dataAddress = argument.empty() ? 0 : 0x1000;

    const std::vector<std::string> lines = TraceAfterLines(call, rc, memory);
    FUZZ_CHECK(!lines.empty());
    FUZZ_CHECK(lines.back().rfind("  Return Code: ", 0) == 0);
    FUZZ_CHECK(memory.locked == 0);
    const size_t items = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.rfind("  ItemList", 0) == 0; });
    FUZZ_CHECK(items <= memory.size());
    const size_t colours = std::count_if(lines.begin(), lines.end(),
                                         [](const std::string& l) { return l.rfind("  Color[", 0) == 0; });
    FUZZ_CHECK(colours <= kMaxPaletteColors);
    const size_t infos = std::count_if(lines.begin(), lines.end(),
                                       [](const std::string& l) { return l.find(") InfoID: ") != std::string::npos; });
    FUZZ_CHECK(infos <= kMaxTraceInfos);
    return 0;
}
