#include "Relay.h"

namespace plt470sim {

RelayAnswer dispatchRelayRequest(RelayHost& host, std::unique_ptr<RelayConnection>& connection,
                                 const OrvRelayRequest& request, const Bytes& payload)
{
    RelayAnswer answer;
    if (request.kind == ORV_RELAY_OPEN) {
        connection.reset();
        answer.status = host.open(request.value, connection);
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
        return connection->read(request.extra);
    default:
        answer.status = ORV_RELAY_IO_ERROR;
        return answer;
    }
}

}  // namespace plt470sim
