/*
 * Turns raw sense bytes into the driver's error and detail numbers. The sense key supplies a first
 * pair, and unless its row is final, the first row matching both ASC and ASCQ may replace either
 * number.
 */
#include "SenseDecoder.h"

#include "ByteOrder.h"
#include "ErrorNumbers.h"
#include "SenseTable.h"

namespace kestrel {

namespace {

constexpr int kSenseKeyByte = 2;
constexpr int kInformationByte = 3;
constexpr int kAscByte = 12;
constexpr int kAscqByte = 13;

const SenseKeyRow& RowForKey(uint8_t key) {
    for (size_t i = 0; i < kSenseKeyRowCount; ++i)
        if (kSenseKeyRows[i].key == key) return kSenseKeyRows[i];
    return kUnlistedSenseKey;
}

}  // namespace

SenseResult DecodeSenseData(const uint8_t* sense) {
    const uint8_t key = sense[kSenseKeyByte] & 0x0F;
    const SenseKeyRow& keyRow = RowForKey(key);
    SenseResult result;
    result.error = keyRow.error;
    result.detail = keyRow.detail;
    if (keyRow.final) return result;

    const uint8_t asc = sense[kAscByte];
    const uint8_t ascq = sense[kAscqByte];
    for (size_t i = 0; i < kSenseCodeRowCount; ++i) {
        const SenseCodeRow& row = kSenseCodeRows[i];
        if (row.asc != asc || row.ascq != ascq) continue;
        if (row.error != kFromSenseKey) result.error = row.error;
        // Each cell is replaced on its own: key 4 with 0x44/0x03 keeps error 115 from the key but
        // takes detail 3004.
        if (row.detail != kFromSenseKey) result.detail = row.detail;
        if (row.detail == kDetailEndOfPage) {
            result.hasInformation = true;
            result.information = LoadBe32(sense + kInformationByte);
        }
        // Without a matching row the loop runs out and the key's numbers stand.
        break;
    }
    return result;
}

}  // namespace kestrel
