/* No C runtime here: the kernel relay links this without one. */
#include "ScsiSrbCheck.h"

/* Builds the value byte by byte, so neither alignment of the pointer nor the host's byte order
   matters: 2C 00 00 00 gives 44. Each byte is cast before its shift so that a top byte of 0x80 or
   more stays unsigned. */
static unsigned int LoadLe32(const unsigned char *p)
{
    return (unsigned int)p[0] | (unsigned int)p[1] << 8 | (unsigned int)p[2] << 16 | (unsigned int)p[3] << 24;
}

enum OrvSrbFault orv_scsi_srb_read(const unsigned char *bytes, unsigned long length,
                                   unsigned long bufferLength, OrvScsiSrb *srb)
{
    const unsigned int known = ORV_SRB_FLAGS_DISABLE_SYNCH | ORV_SRB_FLAGS_DATA_IN | ORV_SRB_FLAGS_DATA_OUT;
    unsigned int flags, cdbLength, senseLength, transferLength, statusAddress, senseAddress, i;
    enum OrvSrbDirection direction;

    /* The order of the tests matters: the Size field is loaded only once the pointer is non-null
       and the length is 44. The fixed offsets read below, up to byte 43, rely on it. */
    if (!bytes || !srb || length != ORV_SRB_BYTES || LoadLe32(bytes + 4) != ORV_SRB_BYTES)
        return ORV_SRB_BAD_SIZE;
    flags = LoadLe32(bytes + 8);
    cdbLength = bytes[12];
    senseLength = bytes[13];
    transferLength = LoadLe32(bytes + 16);
    statusAddress = LoadLe32(bytes + 36);
    senseAddress = LoadLe32(bytes + 40);

    if (cdbLength == 0 || cdbLength > ORV_SRB_MAX_CDB)
        return ORV_SRB_BAD_CDB_LENGTH;
    if ((flags & ~known) != 0
        || (flags & (ORV_SRB_FLAGS_DATA_IN | ORV_SRB_FLAGS_DATA_OUT))
               == (ORV_SRB_FLAGS_DATA_IN | ORV_SRB_FLAGS_DATA_OUT))
        return ORV_SRB_BAD_FLAGS;
    direction = (flags & ORV_SRB_FLAGS_DATA_IN) ? ORV_SRB_IN
                : (flags & ORV_SRB_FLAGS_DATA_OUT) ? ORV_SRB_OUT
                                                   : ORV_SRB_NO_DATA;
    /* With data in and a 512-byte buffer, a length of 512 passes while 0 and 513 fail. */
    if (direction == ORV_SRB_NO_DATA ? transferLength != 0
                                     : transferLength == 0 || transferLength > bufferLength)
        return ORV_SRB_BAD_LENGTH;
    if (statusAddress == 0 || (senseLength != 0 && senseAddress == 0))
        return ORV_SRB_NULL_POINTER;

    /* Storing starts only after the last check, so a refused block leaves no half-filled result. */
    srb->flags = flags;
    srb->cdbLength = cdbLength;
    srb->senseLength = senseLength;
    srb->transferLength = transferLength;
    /* A 10-byte command leaves cdb[10] to cdb[15] zero, whatever the block holds there. */
    for (i = 0; i < ORV_SRB_MAX_CDB; ++i)
        srb->cdb[i] = i < cdbLength ? bytes[20 + i] : 0;
    srb->statusAddress = statusAddress;
    srb->senseAddress = senseAddress;
    srb->direction = direction;
    return ORV_SRB_OK;
}

unsigned int orv_scsi_srb_sense_bytes(const OrvScsiSrb *srb)
{
    return srb->senseLength < ORV_SRB_SENSE_BYTES ? srb->senseLength : ORV_SRB_SENSE_BYTES;
}
