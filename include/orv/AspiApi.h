/* The ASPI for Win32 manager's request blocks and codes, as kestrel's ASPI
 * transport and the wnaspi32.dll stand-in exchange them. Plain C, packed;
 * the layout is the 32-bit one. */
#ifndef ORV_ASPIAPI_H
#define ORV_ASPIAPI_H

#define ORV_SC_HA_INQUIRY 0x00
#define ORV_SC_EXEC_SCSI_CMD 0x02
#define ORV_SC_ABORT_SRB 0x03

#define ORV_SS_PENDING 0x00
#define ORV_SS_COMP 0x01
#define ORV_SS_ABORTED 0x02
#define ORV_SS_ERR 0x04
#define ORV_SS_INVALID_CMD 0x80
#define ORV_SS_INVALID_HA 0x81
#define ORV_SS_NO_DEVICE 0x82
#define ORV_SS_ABORT_FAIL 0xE3

#define ORV_SRB_DIR_IN 0x08
#define ORV_SRB_DIR_OUT 0x10
#define ORV_SRB_EVENT_NOTIFY 0x40

#define ORV_HASTAT_OK 0x00
#define ORV_HASTAT_SEL_TO 0x11 /* selection time-out: no device at the target */
#define ORV_TARGSTAT_CHECK 0x02

#define ORV_ASPI_SENSE_BYTES 24  /* the sense area of SRB_ExecSCSICmd */
#define ORV_ASPI_SENSE_ASKED 14  /* what the transport asks for */
#define ORV_ASPI_MAX_TARGET 7

#pragma pack(push, 1)
typedef struct OrvSrbHaInquiry {
    unsigned char SRB_Cmd;
    unsigned char SRB_Status;
    unsigned char SRB_HaId;
    unsigned char SRB_Flags;
    unsigned int SRB_Hdr_Rsvd;
    unsigned char HA_Count;
    unsigned char HA_SCSI_ID;
    unsigned char HA_ManagerId[16];
    unsigned char HA_Identifier[16];
    unsigned char HA_Unique[16];
    unsigned short HA_Rsvd1;
} OrvSrbHaInquiry;

typedef struct OrvSrbExecScsiCmd {
    unsigned char SRB_Cmd;
    unsigned char SRB_Status;
    unsigned char SRB_HaId;
    unsigned char SRB_Flags;
    unsigned int SRB_Hdr_Rsvd;
    unsigned char SRB_Target;
    unsigned char SRB_Lun;
    unsigned short SRB_Rsvd1;
    unsigned int SRB_BufLen;
    unsigned char* SRB_BufPointer;
    unsigned char SRB_SenseLen;
    unsigned char SRB_CDBLen;
    unsigned char SRB_HaStat;
    unsigned char SRB_TargStat;
    void* SRB_PostProc; /* with SRB_EVENT_NOTIFY: the event set on completion */
    unsigned char SRB_Rsvd2[20];
    unsigned char CDBByte[16];
    unsigned char SenseArea[ORV_ASPI_SENSE_BYTES];
} OrvSrbExecScsiCmd;

/* SC_ABORT_SRB: the manager ends the request at SRB_ToAbort, which it then
 * gives back with SS_ABORTED through its own completion. */
typedef struct OrvSrbAbort {
    unsigned char SRB_Cmd;
    unsigned char SRB_Status;
    unsigned char SRB_HaId;
    unsigned char SRB_Flags;
    unsigned int SRB_Hdr_Rsvd;
    void* SRB_ToAbort;
} OrvSrbAbort;
#pragma pack(pop)

#if defined(_WIN32) && !defined(_WIN64)
typedef char OrvAspiExecSize[sizeof(OrvSrbExecScsiCmd) == 88 ? 1 : -1];
typedef char OrvAspiInquirySize[sizeof(OrvSrbHaInquiry) == 60 ? 1 : -1];
typedef char OrvAspiAbortSize[sizeof(OrvSrbAbort) == 12 ? 1 : -1];
#endif

typedef unsigned int(__cdecl* OrvGetAspi32SupportInfo)(void);
typedef unsigned int(__cdecl* OrvSendAspi32Command)(void* srb);

#endif
