// The ASPI transport: SCSI commands through an ASPI for Win32 manager
// (wnaspi32.dll), to the first target whose product identification begins
// with the product prefix asked for.
#pragma once

#include "DeviceTransport.h"
#include "orv/AspiApi.h"

namespace kestrel {

constexpr DWORD kAspiWaitMs = 120000;
// How long an aborted request may take to be given back by the manager.
constexpr DWORD kAspiGiveBackWaitMs = 10000;
constexpr uint32_t kAspiPieceBytes = 65535;
constexpr uint8_t kAspiTargetNone = 0x80;
constexpr const char* kAspiManagerPath = "\\system32\\wnaspi32.dll";

class CAspiTransport : public CDeviceTransport {
public:
    // Loads the manager (the Windows folder followed by `managerName`, or by
    // "\system32\wnaspi32.dll") and finds the target; throws DriverError 123
    // when the manager cannot be loaded, 129 when an entry point is missing or
    // no target matches.
    CAspiTransport(const char* productPrefix, const char* managerName = nullptr);
    // Without a manager: every command answers 129.
    CAspiTransport();
    ~CAspiTransport() override;

    int GetInterfaceType() override;
    int CommandIn(const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer, uint32_t length,
                  uint32_t* residual) override;
    int CommandOut(const uint8_t* cdb, uint32_t cdbLength, const uint8_t* buffer, uint32_t length) override;
    int Command(const uint8_t* cdb, uint32_t cdbLength) override;

    uint8_t HostAdapter() const { return m_adapter; }
    uint8_t Target() const { return m_target; }
    // The lengths of the requests the last CommandIn sent, for its pieces.
    uint32_t LastPieces() const { return m_pieces; }

protected:
    // Sends one request and waits for it up to AspiWaitMs(); false when
    // there is no manager, when the manager refused it with no status of
    // the adapter or the target, or when it did not complete in time: then
    // it is aborted and given back before this returns.
    bool Execute(OrvSrbExecScsiCmd& srb, uint8_t flags, const uint8_t* cdb, uint32_t cdbLength, uint8_t* buffer,
                 uint32_t length);
    bool FindTarget(const char* productPrefix);
    // SC_ABORT_SRB for a request that did not complete, then its return.
    void Abort(OrvSrbExecScsiCmd& srb);
    // The bound of one request; a test transport shortens it.
    virtual DWORD AspiWaitMs() const { return kAspiWaitMs; }

    uint8_t m_adapter = 0;
    uint8_t m_target = kAspiTargetNone;
    HANDLE m_event = nullptr;
    HMODULE m_module = nullptr;
    OrvGetAspi32SupportInfo m_supportInfo = nullptr;
    OrvSendAspi32Command m_send = nullptr;
    uint32_t m_pieces = 0;
};

// The second set's ASPI transport: the first set's commands with the second
// set's READ(10) framing; made without a manager.
class CAspiTransport2 : public CAspiTransport {
public:
    CAspiTransport2() = default;
    int Read10(uint8_t dataType, uint32_t* length, uint8_t qualifier, uint8_t* buffer, uint32_t* residual) override;
    int Read10Ex(uint8_t dataType, uint32_t length, uint8_t* buffer, uint16_t qualifier) override;
};

}  // namespace kestrel
