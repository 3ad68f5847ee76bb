/*
 * Checks one relay request against its payload, then carries it out on the connection the caller
 * holds. An open replaces that connection and a watch goes straight to the host, while control,
 * write and read need a connection made by an earlier open.
 */
#include "Relay.h"

namespace plt470sim {

RelayAnswer dispatchRelayRequest(RelayHost& host, std::unique_ptr<RelayConnection>& connection,
                                 const OrvRelayRequest& request, const Bytes& payload)
{
    RelayAnswer answer;
    if (!OrvRelayRequestFits(&request) || payload.size() != request.length) {
        answer.status = ORV_RELAY_IO_ERROR;
        return answer;
    }
    if (request.kind == ORV_RELAY_OPEN) {
        // The old connection goes before the host is asked, so a failed open cannot leave it in
        // use.
        connection.reset();
        answer.status = host.open(request.value, connection);
        // Success without a connection is turned into an error here.
        if (answer.status == 0 && !connection)
            answer.status = ORV_RELAY_NO_DEVICE;
        return answer;
    }
    if (request.kind == ORV_RELAY_WATCH)
        return host.watch(request.value, request.extra);
    if (!connection) {
        answer.status = ORV_RELAY_DISCONNECTED;
        return answer;
    }
    switch (request.kind) {
    case ORV_RELAY_IOCTL:
        return connection->control(request.value, payload, request.extra);
    case ORV_RELAY_WRITE:
        return connection->write(payload);
    case ORV_RELAY_READ:
        // Nothing asked, nothing moved: not even the status byte.
        if (request.extra == 0)
            return answer;
        return connection->read(request.extra);
    default:
        return answer;  // not reached: the request fits one of the kinds above
    }
}

}  // namespace plt470sim
