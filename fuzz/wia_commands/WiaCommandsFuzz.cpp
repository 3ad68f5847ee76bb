// xb360host's command loop and SCSI emulation on what the WIA side writes.
//
// Input: a series of commands, each a code (one of the pipe's codes or an
// unknown one), a data length below 64 KiB, a CDB whose opcode mostly names an
// emulated command, and the data the WIA side sends with it. The driver object
// is a stand-in that accepts every window and scans a page of the input's size.
// Properties: the loop reads exactly what the headers announce and ends at the
// end code; after each command other than the end code the reply is the
// announced data (code 2 only) and then one 20-byte status whose value is 0,
// -1, 14 or E_FAIL (the log is on, with CDB lengths of any value); sense bytes 14 and 15 are zero, and a status other than -1
// has no sense at all; a short READ's residue never exceeds its transfer length.
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "HostLog.h"
#include "PipeProc.h"

namespace {

namespace wp = orv::wiapipe;

struct Page : wiahost::IPageImage {
    std::vector<uint8_t> bytes;
    uint32_t sync = 1;
    const uint8_t* Data() override { return bytes.data(); }
    uint32_t Length() override { return static_cast<uint32_t>(bytes.size() / sync); }
    uint32_t Sync() override { return sync; }
};

struct Driver : wiahost::IWiaDriver {
    uint32_t lines = 1, sync = 1;
    void GetScannerInfo(orv::ORVWIASCANNERINFO16* info) override {
        info->max_width = 10200;
        info->max_length = 16800;
    }
    int32_t SetScanParam(orv::ORVWIASCANPARAM*) override { return 0; }
    int32_t Scan(std::unique_ptr<wiahost::IPageImage>* out) override {
        auto page = std::make_unique<Page>();
        page->sync = sync;
        page->bytes.assign(static_cast<size_t>(lines) * sync, 0x5A);
        *out = std::move(page);
        return 0;
    }
};

struct Loader : wiahost::IWiaDriverLoader {
    Driver driver;
    wiahost::IWiaDriver* Load(const char*) override { return &driver; }
    void Unload() override {}
};

struct Stream : wiahost::IPipeStream {
    std::vector<uint8_t> in;
    size_t at = 0;
    std::vector<uint8_t> out;
    bool Read(void* to, uint32_t n) override {
        if (in.size() - at < n) {
            at = in.size();
            return false;
        }
        std::memcpy(to, in.data() + at, n);
        at += n;
        return true;
    }
    bool Write(const void* from, uint32_t n) override {
        const auto* p = static_cast<const uint8_t*>(from);
        out.insert(out.end(), p, p + n);
        return true;
    }
    uint32_t LastError() override { return 109; }
};

// A log that is on, so that the dumps read what they are told to; the text goes nowhere.
struct OnLog : wiahost::ILogSink {
    bool Enabled() override { return true; }
    void Line(const char*) override {}
    void Dump(const char*) override {}
};

const int32_t kCodes[] = {0, 1, 2, 3, 4, 101, -1, 9};
const uint8_t kOpcodes[] = {0x00, 0x03, 0x12, 0x15, 0x1B, 0x24, 0x28, 0x31, 0xD6};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    Loader loader;
    loader.driver.lines = in.U8();
    loader.driver.sync = in.U8() + 1u;
    Stream stream;
    struct Sent {
        int32_t code;
        uint32_t length;
        uint8_t cdb[16];
    };
    std::vector<Sent> sent;
    // The port name and the lock first, so that most commands reach the emulation.
    const char port[] = "\\\\.\\USBSCAN0";
    static OnLog log;
    wiahost::SetLogSink(&log);
    auto header = [&](int32_t code, uint32_t length, const uint8_t* cdb, int32_t cdbLength = 10) {
        wp::WiaPipeHeader h{};
        h.code = code;
        h.data_length = length;
        if (cdb) std::memcpy(h.cdb, cdb, 16);
        h.cdb_length = cdbLength;
        const auto* p = reinterpret_cast<const uint8_t*>(&h);
        stream.in.insert(stream.in.end(), p, p + sizeof h);
        Sent s{code, length, {}};
        std::memcpy(s.cdb, h.cdb, 16);
        sent.push_back(s);
    };
    if (in.Bit()) {
        header(wp::kCodePortName, sizeof port, nullptr);
        stream.in.insert(stream.in.end(), port, port + sizeof port);
        header(wp::kCodeLock, 0, nullptr);
    }
    while (in.Left() > 0 && sent.size() < 64) {
        const int32_t code = kCodes[in.U8() % 8];
        const uint32_t length = in.U16();
        uint8_t cdb[16];
        const std::vector<uint8_t> bytes = in.Bytes(16);
        std::memcpy(cdb, bytes.data(), 16);
        if (cdb[15] & 1) cdb[0] = kOpcodes[cdb[0] % sizeof kOpcodes];
        header(code, length, cdb, static_cast<int32_t>(in.U32()));
        if (code == wp::kCodeDataOut || code == wp::kCodePortName) {
            const std::vector<uint8_t> payload = in.Bytes(length);
            stream.in.insert(stream.in.end(), payload.begin(), payload.end());
        }
    }
    {
        wiahost::CXB360Proc proc(&stream, loader);
        proc.SetAllocationLimit(in.U16() + 1u);  // some commands find no buffer
        proc.PipeProc();
    }

    // Replay the replies against the headers.
    size_t at = 0;
    bool ended = false, unlocked = false;
    for (const Sent& s : sent) {
        if (s.code == wp::kCodeEnd) {
            ended = true;
            break;
        }
        // After an unlock a command carries the sense of an earlier one.
        unlocked |= s.code == wp::kCodeUnlock;
        if (s.code == wp::kCodeDataIn) at += s.length;
        FUZZ_CHECK(at + sizeof(wp::WiaPipeStatus) <= stream.out.size());
        wp::WiaPipeStatus st;
        std::memcpy(&st, stream.out.data() + at, sizeof st);
        at += sizeof st;
        FUZZ_CHECK(st.status == 0 || st.status == -1 || st.status == 14 || st.status == wp::kStatusPipeFailed);
        FUZZ_CHECK(st.sense[14] == 0 && st.sense[15] == 0);
        if (st.status != -1)
            for (uint8_t b : st.sense) FUZZ_CHECK(b == 0);
        if (!unlocked && st.status == -1 && st.sense[2] == 0x20) {
            const uint32_t residue = uint32_t(st.sense[3]) << 24 | st.sense[4] << 16 | st.sense[5] << 8 | st.sense[6];
            const uint32_t transfer = uint32_t(s.cdb[6]) << 16 | s.cdb[7] << 8 | s.cdb[8];
            FUZZ_CHECK(s.cdb[0] == 0x28 && residue > 0 && residue <= transfer);
        }
    }
    FUZZ_CHECK(at == stream.out.size());
    if (!ended) FUZZ_CHECK(stream.at == stream.in.size());
    return 0;
}
