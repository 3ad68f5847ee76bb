// A recording driver object with a scripted page, its loader, and a stream
// over two byte queues, for the emulation and the command loop.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "PipeProc.h"
#include "ScannerInterface.h"

namespace wiahosttest {

struct DriverRecord {
    std::vector<orv::ORVWIASCANPARAM> params;  // every set_scanparam
    int scans = 0;
    int pages_alive = 0;
    std::vector<std::string> loads;  // port names
    int unloads = 0;
};

struct FakePage : wiahost::IPageImage {
    FakePage(std::vector<uint8_t> bytes, uint32_t sync, int* alive);
    ~FakePage() override;
    const uint8_t* Data() override { return m_bytes.data(); }
    uint32_t Length() override { return static_cast<uint32_t>(m_bytes.size() / m_sync); }
    uint32_t Sync() override { return m_sync; }
    std::vector<uint8_t> m_bytes;
    uint32_t m_sync;
    int* m_alive;
};

class FakeDriver : public wiahost::IWiaDriver {
public:
    explicit FakeDriver(DriverRecord& record) : m_record(record) {}
    void GetScannerInfo(orv::ORVWIASCANNERINFO16* info) override;
    int32_t SetScanParam(orv::ORVWIASCANPARAM* param) override;
    int32_t Scan(std::unique_ptr<wiahost::IPageImage>* page) override;

    // The next page: lines x sync bytes counting 0, 1, 2, ...
    uint32_t lines = 4, sync = 10;
    int32_t set_result = 0, scan_result = 0;
    bool scan_without_memory = false;  // Scan throws std::bad_alloc, as the real page allocation can
    int32_t max_width = 10200, max_length = 16800;

private:
    DriverRecord& m_record;
};

class FakeLoader : public wiahost::IWiaDriverLoader {
public:
    wiahost::IWiaDriver* Load(const char* portName) override;
    void Unload() override;

    DriverRecord record;
    FakeDriver driver{record};
    bool fail = false;
    bool without_memory = false;  // Load throws std::bad_alloc
    bool loaded = false;
};

// What the WIA side wrote (read by xb360host) and what xb360host wrote back.
class MemoryStream : public wiahost::IPipeStream {
public:
    bool Read(void* to, uint32_t n) override;
    bool Write(const void* from, uint32_t n) override;
    uint32_t LastError() override { return 109; }  // broken pipe

    void Header(int32_t code, uint32_t length, std::vector<uint8_t> cdb = {}, int32_t cdbLength = 6);
    void Bytes(const std::vector<uint8_t>& bytes) { m_in.insert(m_in.end(), bytes.begin(), bytes.end()); }
    // The next n bytes xb360host wrote; fails the test when fewer are there.
    std::vector<uint8_t> Take(size_t n);
    orv::wiapipe::WiaPipeStatus Status();
    size_t unread() const { return m_in.size(); }
    size_t written() const { return m_out.size(); }

private:
    std::deque<uint8_t> m_in, m_out;
};

}  // namespace wiahosttest
