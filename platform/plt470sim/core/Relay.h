// The unit's side of the relay wire (orv/UsbScanRelay.h), in portable C++:
// the pipe server of server/ frames the bytes, these interfaces answer them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orv/UsbScanRelay.h"

namespace plt470sim {

using Bytes = std::vector<std::uint8_t>;

// One reply to one relay request.
struct RelayAnswer {
    std::uint32_t status = 0;  // 0, or the NTSTATUS the host's request completes with
    std::uint32_t value = 0;   // bytes taken by a write
    Bytes payload;             // bytes delivered by a read or control request
};

// One open handle on a device file.
class RelayConnection {
public:
    virtual ~RelayConnection() = default;
    virtual RelayAnswer control(std::uint32_t code, const Bytes& input, std::uint32_t outputSize) = 0;
    virtual RelayAnswer write(const Bytes& data) = 0;
    virtual RelayAnswer read(std::uint32_t size) = 0;
};

// Whatever stands behind the device files: opens a connection for device number n.
class RelayHost {
public:
    virtual ~RelayHost() = default;
    // Sets `connection` and returns status 0 when something answers on that number.
    virtual std::uint32_t open(unsigned number, std::unique_ptr<RelayConnection>& connection) = 0;
    // A driver's watcher (ORV_RELAY_WATCH; `watcher` tells the relays apart):
    // waits up to ORV_RELAY_WATCH_MS for the presence generation to differ
    // from `applied`, then answers the generation (value) and one byte per
    // device number (payload).
    virtual RelayAnswer watch(std::uint32_t applied, std::uint32_t watcher = ORV_RELAY_WATCHER_USB) = 0;
};

// Answers one framed request on a connection; the first request must be the open.
// A request that does not fit its kind (OrvRelayRequestFits) answers
// ORV_RELAY_IO_ERROR and touches nothing; no answer carries more than asked.
RelayAnswer dispatchRelayRequest(RelayHost& host, std::unique_ptr<RelayConnection>& connection,
                                 const OrvRelayRequest& request, const Bytes& payload);

}  // namespace plt470sim
