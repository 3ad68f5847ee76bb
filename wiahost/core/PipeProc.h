// xb360host's side of the pipe: the command objects (CCmd, the earlier
// model's command set CCmdXB360) and the command loop (CPipeProc, CXB360Proc)
// over a byte stream that the program opens on the WIA side's pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ScannerInterface.h"
#include "orv/WiaPipe.h"

namespace wiahost {

// The client end of the pipe.
struct IPipeStream {
    virtual ~IPipeStream() = default;
    // All n bytes or false.
    virtual bool Read(void* to, uint32_t n) = 0;
    virtual bool Write(const void* from, uint32_t n) = 0;
    virtual uint32_t LastError() = 0;  // of the failed call
};

// Results of the Exec operations: 1 good, 0 check condition (GetSense has the data).
class CCmd {
public:
    virtual ~CCmd() = default;
    virtual int ExecNone(const uint8_t* cdb, int cdbLength);
    virtual int ExecIn(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length);
    virtual int ExecOut(const uint8_t* cdb, int cdbLength, const uint8_t* data, uint32_t length);
    virtual void GetSense(uint8_t* destination, uint32_t length);

    void SetParent(CCmd* parent) { m_parent = parent; }
    CCmd* parent() const { return m_parent; }

protected:
    int FromParent(int parentResult);

    uint8_t m_sense[orv::wiapipe::kSenseBytes]{};
    CCmd* m_parent = nullptr;
};

class CCmdXB360 : public CCmd {
public:
    explicit CCmdXB360(IWiaDriverLoader& loader) : m_IF(loader) {}

    int ExecNone(const uint8_t* cdb, int cdbLength) override;
    int ExecIn(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length) override;
    int ExecOut(const uint8_t* cdb, int cdbLength, const uint8_t* data, uint32_t length) override;

    bool Load(const char* portName);
    void Unload();
    int MapResult(int result);
    bool locked() const { return m_locked; }

private:
    void DumpCdb(const uint8_t* cdb, int cdbLength);

    bool m_locked = false;
    CScannerInterface m_IF;
};

// A command's data; zeroed so that nothing the command left unfilled leaves the process.
class CBuf {
public:
    // False when the memory cannot be had (or the test limit forbids it).
    bool Allocate(uint32_t size, size_t limit);
    uint8_t* data() { return m_data.get(); }
    uint32_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    uint32_t m_size = 0;
};

class CPipeProc : public CCmd {
public:
    explicit CPipeProc(IPipeStream* stream) : m_stream(stream) {}

    bool WaitSeverCommandInformation(orv::wiapipe::WiaPipeHeader* header);
    void SendStatusToServer(const orv::wiapipe::WiaPipeStatus& status);
    void OnExecCommand(const orv::wiapipe::WiaPipeHeader& header, orv::wiapipe::WiaPipeStatus* status);
    // Until the end code or a failed header read.
    void PipeProc();
    virtual void OnLockDevice(orv::wiapipe::WiaPipeStatus* status);
    virtual void OnUnlockDevice(orv::wiapipe::WiaPipeStatus* status);
    virtual void OnPortName(const orv::wiapipe::WiaPipeHeader& header, orv::wiapipe::WiaPipeStatus* status);

    // Tests: buffers above this many bytes count as not allocated.
    void SetAllocationLimit(size_t limit) { m_limit = limit; }

protected:
    // Keeps the stream in step when a command's data has no buffer.
    bool DropData(uint32_t length);
    bool SendZeros(uint32_t length);

    IPipeStream* m_stream;
    size_t m_limit = static_cast<size_t>(-1);
};

class CXB360Proc : public CPipeProc {
public:
    CXB360Proc(IPipeStream* stream, IWiaDriverLoader& loader) : CPipeProc(stream), m_CmdInstance(loader) {}
    ~CXB360Proc() override { m_CmdInstance.Unload(); }

    void OnLockDevice(orv::wiapipe::WiaPipeStatus* status) override;
    void OnUnlockDevice(orv::wiapipe::WiaPipeStatus* status) override;
    void OnPortName(const orv::wiapipe::WiaPipeHeader& header, orv::wiapipe::WiaPipeStatus* status) override;

    const char* port_name() const { return m_portName; }
    bool locked() const { return m_CmdInstance.locked(); }

    static constexpr size_t kPortNameChars = 260;

private:
    CCmdXB360 m_CmdInstance;
    char m_portName[kPortNameChars] = {};
};

}  // namespace wiahost
