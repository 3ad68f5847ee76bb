// The network transport's codes for Windows Sockets errors.
#pragma once

#include <cstdint>

namespace kestrel {

constexpr int kNetErrorReset = 10054;
constexpr int kNetCodeBusy = 2001;
constexpr int kNetCodeReset = 2003;

struct SocketErrorCode {
    int Code;        // the answer of the failed operation
    int32_t Detail;  // the transport's detail code the mapping leaves
};

// Reset (10054) and "no error known" (0) give 2003 with detail 2003; every
// other error its code from the table (250 outside it) with detail 250.
SocketErrorCode MapSocketError(int wsaError);

}  // namespace kestrel
