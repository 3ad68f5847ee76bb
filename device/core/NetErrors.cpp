/*
 * Maps Windows Sockets errors to the transport's codes through a table of ranges, answering reset
 * and zero before the table is searched.
 */
#include "NetErrors.h"

namespace kestrel {

namespace {

constexpr int kUnknownCode = 250;

struct Range {
    int first, last, code;  // errors first..last map to code, code + 1, ...
};

constexpr Range kRanges[] = {
    {10004, 10004, 201}, {10009, 10009, 202}, {10013, 10013, 203}, {10014, 10014, 204},
    {10022, 10022, 205}, {10024, 10024, 206}, {10035, 10053, 207}, {10055, 10071, 227},
    {10101, 10101, 244}, {10091, 10093, 245}, {11001, 11004, 248},
};

}  // namespace

SocketErrorCode MapSocketError(int wsaError) {
    if (wsaError == 0 || wsaError == kNetErrorReset) return {kNetCodeReset, kNetCodeReset};
    // The offset within a range carries over to the code: 10060 lies 5 past 10055 and gives 232.
    for (const Range& r : kRanges)
        if (wsaError >= r.first && wsaError <= r.last) return {r.code + (wsaError - r.first), kUnknownCode};
    return {kUnknownCode, kUnknownCode};
}

}  // namespace kestrel
