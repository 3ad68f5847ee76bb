// The first model's ramp records as the device hands them out before a scan.
//
// Input: 24-byte records, read in turn by the exchange. Properties: the
// exchange succeeds exactly when every record it reads is readable and valid
// (a record with no tables ends it); it sends only tables of valid records, with
// their index as qualifier, in order, each
// TableLength bytes and never more than its 1000-byte table; the table a
// valid record builds is the same when built again.
#include <vector>

#include "FuzzInput.h"
#include "RampTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    std::vector<std::vector<uint8_t>> records;
    while (!in.Empty() && records.size() < 8) records.push_back(in.Bytes(kestrel::kRampRecordBytes));

    kestrel::RampTable table;
    size_t next = 0;
    bool sawInvalid = false, readFailed = false;
    uint32_t lastIndex = 0, sends = 0, count = 0;
    kestrel::RampTableInfo current;
    const bool ok = kestrel::ExchangeRampTables(
        table,
        [&](uint8_t* wire) {
            if (next >= records.size()) {
                readFailed = true;
                return false;
            }
            std::copy(records[next].begin(), records[next].end(), wire);
            current = kestrel::ParseRampTableInfo(wire);
            if (next == 0) count = current.TableCount;
            if (current.TableCount != 0 && !kestrel::IsValidRampRecord(current)) sawInvalid = true;
            ++next;
            return true;
        },
        [&](uint16_t index, const uint8_t* built, uint32_t length) {
            FUZZ_CHECK(kestrel::IsValidRampRecord(current));
            FUZZ_CHECK(current.Skip == 0);
            FUZZ_CHECK(length == current.TableLength && length < kestrel::kRampTableBytes);
            FUZZ_CHECK(sends == 0 || index > lastIndex);
            lastIndex = index;
            ++sends;
            kestrel::RampTable again;
            const uint8_t* second = again.Build(current);
            FUZZ_CHECK(std::equal(built, built + length, second));
        });
    if (ok) FUZZ_CHECK(!sawInvalid && !readFailed);
    if (ok && count == 0) FUZZ_CHECK(sends == 0);
    if (!ok) FUZZ_CHECK(sawInvalid || readFailed);
    return 0;
}
