/*
 * The request block of the still-image SCSI driver's command (SCSISCAN_CMD,
 * control code 0x190012) as the caller sends it: 44 bytes of a 32-bit
 * process, little-endian. Plain C without a Windows header: the kernel relay
 * includes it, and it builds natively for its tests and fuzzing.
 */
#ifndef ORV_SCSISRBCHECK_H
#define ORV_SCSISRBCHECK_H

#ifdef __cplusplus
extern "C" {
#endif

#define ORV_SRB_BYTES 44u
#define ORV_SRB_MAX_CDB 16u
#define ORV_SRB_SENSE_BYTES 22u /* what the relay fetches by REQUEST SENSE */

/* SrbFlags: synchronous transfer disabled, data in, data out. */
#define ORV_SRB_FLAGS_DISABLE_SYNCH 0x08u
#define ORV_SRB_FLAGS_DATA_IN 0x40u
#define ORV_SRB_FLAGS_DATA_OUT 0x80u

/* What the relay writes through pSrbStatus. */
#define ORV_SRB_STATUS_SUCCESS 0x01u
#define ORV_SRB_STATUS_ERROR_AUTOSENSE 0x84u /* error, sense data valid */

enum OrvSrbDirection { ORV_SRB_NO_DATA = 0, ORV_SRB_IN = 1, ORV_SRB_OUT = 2 };

/* Why a block is refused; 0 for a well-formed one. */
enum OrvSrbFault {
    ORV_SRB_OK = 0,
    ORV_SRB_BAD_SIZE,        /* fewer or more than 44 bytes, or Size not 44 */
    ORV_SRB_BAD_CDB_LENGTH,  /* 0, or over 16 */
    ORV_SRB_BAD_FLAGS,       /* an unknown bit, or both directions */
    ORV_SRB_BAD_LENGTH,      /* a data length without a direction, none with one, or past the buffer */
    ORV_SRB_NULL_POINTER     /* no status byte, or no sense buffer for a sense length */
};

typedef struct OrvScsiSrb {
    unsigned int flags;
    unsigned int cdbLength;
    unsigned int senseLength;
    unsigned int transferLength;
    unsigned char cdb[ORV_SRB_MAX_CDB];
    unsigned int statusAddress; /* the caller's pSrbStatus */
    unsigned int senseAddress;  /* the caller's pSenseBuffer */
    enum OrvSrbDirection direction;
} OrvScsiSrb;

/*
 * Reads `length` bytes of a request block whose data buffer holds
 * `bufferLength` bytes. Answers ORV_SRB_OK and fills `srb`, or the fault
 * (then `srb` is left as it was).
 */
enum OrvSrbFault orv_scsi_srb_read(const unsigned char *bytes, unsigned long length,
                                   unsigned long bufferLength, OrvScsiSrb *srb);

/* The sense bytes the caller gets: its sense length, at most what was fetched. */
unsigned int orv_scsi_srb_sense_bytes(const OrvScsiSrb *srb);

#ifdef __cplusplus
}
#endif

#endif
