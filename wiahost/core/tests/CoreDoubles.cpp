/*
 * Stands in for the driver, its loader and the pipe, so that the emulation and the command loop
 * run in memory. The loader hands out its own driver member, whose scans produce pages of counting
 * bytes, and both write what they were asked into one shared record. Calls are recorded before a
 * scripted failure takes effect, so a test can see attempts that failed. The stream keeps two
 * queues: a test fills the input first, lets the loop run, then takes the output in the order it
 * was written.
 */
#include "CoreDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace wiahosttest {

// The counter is borrowed and must outlive the page. A sync of zero would make Length() divide by
// zero.
FakePage::FakePage(std::vector<uint8_t> bytes, uint32_t sync, int* alive)
    : m_bytes(std::move(bytes)), m_sync(sync), m_alive(alive) {
    ++*m_alive;
}
FakePage::~FakePage() { --*m_alive; }

void FakeDriver::GetScannerInfo(orv::ORVWIASCANNERINFO16* info) {
    // A caller that has not set dwSize to at least 16 gets its structure back unchanged.
    if (info->dwSize < 16) return;
    info->unit = 1200;
    info->max_width = max_width;
    info->max_length = max_length;
}

int32_t FakeDriver::SetScanParam(orv::ORVWIASCANPARAM* param) {
    m_record.params.push_back(*param);
    return set_result;
}

int32_t FakeDriver::Scan(std::unique_ptr<wiahost::IPageImage>* page) {
    ++m_record.scans;
    if (scan_without_memory) throw std::bad_alloc();
    // Leaves the caller's page pointer as it was; like an HRESULT, a negative value means failure.
    if (scan_result < 0) return scan_result;
    std::vector<uint8_t> bytes(lines * sync);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    page->reset(new FakePage(std::move(bytes), sync, &m_record.pages_alive));
    return 0;
}

wiahost::IWiaDriver* FakeLoader::Load(const char* portName) {
    record.loads.push_back(portName);
    if (without_memory) throw std::bad_alloc();
    if (fail) return nullptr;
    loaded = true;
    return &driver;
}

void FakeLoader::Unload() {
    // Counts just the unloads that had something to release, so a repeated call does not raise the
    // number.
    if (loaded) ++record.unloads;
    loaded = false;
}

bool MemoryStream::Read(void* to, uint32_t n) {
    // Too few bytes act as a broken pipe: the remainder is discarded, so unread() is 0 afterwards.
    if (m_in.size() < n) {
        m_in.clear();
        return false;
    }
    auto* p = static_cast<uint8_t*>(to);
    for (uint32_t i = 0; i < n; ++i) {
        p[i] = m_in.front();
        m_in.pop_front();
    }
    return true;
}

bool MemoryStream::Write(const void* from, uint32_t n) {
    const auto* p = static_cast<const uint8_t*>(from);
    m_out.insert(m_out.end(), p, p + n);
    return true;
}

void MemoryStream::Header(int32_t code, uint32_t length, std::vector<uint8_t> cdb, int32_t cdbLength) {
    orv::wiapipe::WiaPipeHeader h{};
    h.code = code;
    h.data_length = length;
    if (!cdb.empty()) std::memcpy(h.cdb, cdb.data(), std::min<size_t>(cdb.size(), sizeof h.cdb));
    // Passed on unclamped, so a test can send a negative or oversized count.
    h.cdb_length = cdbLength;
    const auto* p = reinterpret_cast<const uint8_t*>(&h);
    m_in.insert(m_in.end(), p, p + sizeof h);
}

std::vector<uint8_t> MemoryStream::Take(size_t n) {
    EXPECT_GE(m_out.size(), n) << "xb360host wrote less than expected";
    // EXPECT_GE records the failure but does not stop, so the count is cut to what is there.
    n = std::min(n, m_out.size());
    std::vector<uint8_t> out(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(n));
    m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

orv::wiapipe::WiaPipeStatus MemoryStream::Status() {
    orv::wiapipe::WiaPipeStatus s{};
    const std::vector<uint8_t> bytes = Take(sizeof s);
    // After a short take the missing fields stay zero.
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

}  // namespace wiahosttest
