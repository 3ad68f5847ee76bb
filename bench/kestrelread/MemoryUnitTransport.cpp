/*
 * Carries command blocks straight to a simulated unit in the same process and serves image data
 * from a page rendered beforehand, so reading it costs little more than a copy. The three command
 * methods all go through Run, which picks between the prepared page and the unit. PreparePage
 * needs a window already set in the unit, and until it has succeeded image reads go to the unit as
 * well. m_cursor is the read position in the page: PreparePage and a scan command rewind it, image
 * reads advance it.
 */
#include "MemoryUnitTransport.h"

#include <algorithm>
#include <cstring>

#include "CommandRecord.h"
#include "PageRenderer.h"
#include "TestPage.h"

namespace kestrelbench {

namespace {
constexpr uint8_t kImageData = 0x00;
}

CMemoryUnitTransport::CMemoryUnitTransport(plt470sim::UnitConfig config) : m_unit(std::move(config)) {}

// Renders the whole front side at once. Without a window it returns false and keeps any earlier
// page and cursor.
bool CMemoryUnitTransport::PreparePage() {
    const auto& window = m_unit.window();
    if (!window) return false;
    m_page = plt470sim::renderLines(m_unit.page(), *window, plt470sim::Side::Front, 0, window->linesPerSide());
    m_cursor = 0;
    return true;
}

int CMemoryUnitTransport::Run(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* out, uint32_t outLength,
                              uint8_t* in, uint32_t inLength) {
    // Shorter commands are padded with zeros and longer ones cut to 10 bytes.
    uint8_t block[10] = {};
    std::memcpy(block, cdb, std::min<uint32_t>(cdbLength, sizeof(block)));
    if (block[0] == plt470sim::op::kScan) m_cursor = 0;
    if (block[0] == plt470sim::op::kRead10 && block[2] == kImageData && !m_page.empty() && m_unit.scanning()) {
        // The prepared page: a copy, as fast as memory.
        const uint64_t left = m_page.size() - std::min<uint64_t>(m_cursor, m_page.size());
        // With 1000 bytes left and 4096 asked, 1000 are copied and 3096 zeroed; past the end the
        // whole buffer is zeros and the call still returns 0.
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(left, inLength));
        std::memcpy(in, m_page.data() + m_cursor, take);
        std::memset(in + take, 0, inLength - take);
        m_cursor += take;
        return 0;
    }
    const plt470sim::CommandResult result = m_unit.execute(block, plt470sim::Bytes(out, out + outLength));
    // Data shorter than the buffer leaves the rest of it untouched, unlike an image read.
    if (in) std::memcpy(in, result.dataIn.data(), std::min<size_t>(inLength, result.dataIn.size()));
    if (result.status == plt470sim::kStatusGood) return 0;
    return DecodeSense(result.sense.encode().data());
}

int CMemoryUnitTransport::CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                                    uint32_t*) {
    return Run(cdb, cdbLength, nullptr, 0, buffer, length);
}

int CMemoryUnitTransport::CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) {
    return Run(cdb, cdbLength, buffer, length, nullptr, 0);
}

int CMemoryUnitTransport::Command(const uint8_t* cdb, uint32_t cdbLength) {
    return Run(cdb, cdbLength, nullptr, 0, nullptr, 0);
}

}  // namespace kestrelbench
