// The request block a caller hands the stand-in SCSI driver (scsiscan.sys).
//
// Input: the length the caller gave, the data buffer's length, then the block
// bytes. Properties: a block is accepted only when it is 44 bytes saying 44,
// has a command of 1 to 16 bytes, known flags with at most one direction, a
// data length that fits the buffer (and none without a direction) and a status
// pointer (and a sense pointer when sense is wanted); an accepted block's
// command is copied no further than its length, and the sense the caller gets
// never exceeds its own length or the 22 fetched bytes. A refused block leaves
// the result untouched.
#include <cstring>

#include "FuzzInput.h"
#include "ScsiSrbCheck.h"

namespace {
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const unsigned long length = in.U8();
    const unsigned long buffer = in.U32() & 0x1FFFF;
    std::vector<uint8_t> bytes = in.Bytes(64);

    OrvScsiSrb srb;
    std::memset(&srb, 0xA5, sizeof(srb));
    OrvScsiSrb untouched = srb;
    const OrvSrbFault fault = orv_scsi_srb_read(bytes.data(), length, buffer, &srb);

    const uint32_t flags = Le32(bytes, 8), transfer = Le32(bytes, 16);
    const unsigned cdbLength = bytes[12], senseLength = bytes[13];
    const bool in_ = flags & ORV_SRB_FLAGS_DATA_IN, out = flags & ORV_SRB_FLAGS_DATA_OUT;
    const bool sound = length == 44 && Le32(bytes, 4) == 44 && cdbLength >= 1 && cdbLength <= 16 &&
                       (flags & ~0xC8u) == 0 && !(in_ && out) &&
                       ((in_ || out) ? transfer >= 1 && transfer <= buffer : transfer == 0) &&
                       Le32(bytes, 36) != 0 && (senseLength == 0 || Le32(bytes, 40) != 0);
    FUZZ_CHECK(sound == (fault == ORV_SRB_OK));
    if (fault != ORV_SRB_OK) {
        FUZZ_CHECK(std::memcmp(&srb, &untouched, sizeof(srb)) == 0);
        return 0;
    }
    FUZZ_CHECK(srb.cdbLength == cdbLength && srb.transferLength == transfer);
    FUZZ_CHECK(srb.direction == (in_ ? ORV_SRB_IN : out ? ORV_SRB_OUT : ORV_SRB_NO_DATA));
    for (unsigned i = 0; i < ORV_SRB_MAX_CDB; ++i) FUZZ_CHECK(srb.cdb[i] == (i < cdbLength ? bytes[20 + i] : 0));
    const unsigned sense = orv_scsi_srb_sense_bytes(&srb);
    FUZZ_CHECK(sense <= senseLength && sense <= ORV_SRB_SENSE_BYTES);
    return 0;
}
