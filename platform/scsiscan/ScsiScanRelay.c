/*
 * Stand-in for the still-image SCSI driver: a kernel-mode driver that creates
 * the device files \\.\Scanner0 .. \\.\Scanner50 for the numbers the unit
 * reports as plugged in, and runs each request block of IOCTL_SCSISCAN_CMD
 * as one exchange with the simulated unit over the relay pipe: the command
 * block, the data phase, the status byte and, after a check condition,
 * REQUEST SENSE (autosense). The status byte and the sense go back through
 * the block's own pointers into the calling process, as the real driver does.
 */
#include "RelayPipe.h"
#include "ScsiSrbCheck.h"

#define SCSISCAN_CMD_CODE 0x190012u
#define UNIT_BLOCK_BYTES 10u /* the unit's command blocks are at most 10 bytes */
#define TARGET_STATUS_GOOD 0x00u
#define TARGET_STATUS_CHECK 0x02u
#define SRB_STATUS_ERROR 0x04u
/* Process rights (winnt.h's, which a kernel driver does not include). */
#define CALLER_VM_OPERATION 0x0008u
#define CALLER_VM_WRITE 0x0020u

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

/*
 * Wine runs this driver in its device process. Importing ntdll or kernel32
 * would make Wine take the image for an ordinary library, so the one call
 * that writes into another process comes from kernelbase.
 */
__declspec(dllimport) int __stdcall WriteProcessMemory(HANDLE process, void *address, const void *bytes,
                                                       SIZE_T length, SIZE_T *written);

/* Writes into the process that sent the request (the current one in dispatch). */
static BOOLEAN ToCaller(HANDLE process, ULONG address, const void *bytes, ULONG length)
{
    SIZE_T written = 0;
    if (length == 0)
        return TRUE;
    return WriteProcessMemory(process, (void *)(ULONG_PTR)address, bytes, length, &written)
           && written == length;
}

static NTSTATUS OpenCaller(HANDLE *process)
{
    OBJECT_ATTRIBUTES attributes;
    CLIENT_ID client;
    InitializeObjectAttributes(&attributes, NULL, OBJ_KERNEL_HANDLE, NULL, NULL);
    client.UniqueProcess = PsGetCurrentProcessId();
    client.UniqueThread = NULL;
    return ZwOpenProcess(process, CALLER_VM_WRITE | CALLER_VM_OPERATION, &attributes, &client);
}

/* A write on the unit's device file: the bytes it took. */
static NTSTATUS UnitWrite(HANDLE pipe, const void *bytes, ULONG length, ULONG *taken)
{
    OrvRelayReply reply;
    NTSTATUS status = OrvRelayExchange(pipe, ORV_RELAY_WRITE, 0, bytes, length, 0, &reply, NULL);
    if (NT_SUCCESS(status))
        *taken = reply.value;
    return status;
}

/* A read on the unit's device file: the bytes it gave, at most `capacity`. */
static NTSTATUS UnitRead(HANDLE pipe, void *buffer, ULONG capacity, ULONG *got)
{
    OrvRelayReply reply;
    NTSTATUS status = OrvRelayExchange(pipe, ORV_RELAY_READ, 0, NULL, 0, capacity, &reply, buffer);
    if (NT_SUCCESS(status))
        *got = reply.length;
    return status;
}

/* A command block, then the status byte. */
static NTSTATUS SendBlock(HANDLE pipe, const UCHAR *cdb, ULONG cdbLength)
{
    UCHAR block[UNIT_BLOCK_BYTES];
    ULONG i, taken = 0;
    NTSTATUS status;
    for (i = 0; i < UNIT_BLOCK_BYTES; ++i)
        block[i] = i < cdbLength ? cdb[i] : 0;
    status = UnitWrite(pipe, block, UNIT_BLOCK_BYTES, &taken);
    if (NT_SUCCESS(status) && taken != UNIT_BLOCK_BYTES)
        status = STATUS_IO_DEVICE_ERROR;
    return status;
}

static NTSTATUS ReadStatusByte(HANDLE pipe, UCHAR *targetStatus)
{
    ULONG got = 0;
    NTSTATUS status = UnitRead(pipe, targetStatus, 1, &got);
    if (NT_SUCCESS(status) && got != 1)
        status = STATUS_IO_DEVICE_ERROR;
    return status;
}

/* The sense of a check condition; FALSE when the unit gives none. */
static BOOLEAN RequestSense(HANDLE pipe, UCHAR *sense)
{
    static const UCHAR requestSense[6] = {0x03, 0, 0, 0, ORV_SRB_SENSE_BYTES, 0};
    ULONG got = 0;
    UCHAR targetStatus = 0xFF;
    return NT_SUCCESS(SendBlock(pipe, requestSense, sizeof(requestSense)))
           && NT_SUCCESS(UnitRead(pipe, sense, ORV_SRB_SENSE_BYTES, &got)) && got > 0
           && NT_SUCCESS(ReadStatusByte(pipe, &targetStatus)) && targetStatus == TARGET_STATUS_GOOD;
}

/*
 * One request block: the command, its data phase (one transfer: a short
 * data-in gives only the bytes the unit has), the status byte, and the sense
 * after a check condition. `srbStatus` is what the caller's status byte gets.
 */
static NTSTATUS RunCommand(HANDLE pipe, const OrvScsiSrb *srb, UCHAR *data, ULONG *moved,
                           UCHAR *srbStatus, UCHAR *sense, BOOLEAN *senseValid)
{
    UCHAR targetStatus = 0xFF;
    NTSTATUS status = SendBlock(pipe, srb->cdb, srb->cdbLength);
    if (NT_SUCCESS(status) && srb->direction == ORV_SRB_IN)
        status = UnitRead(pipe, data, srb->transferLength, moved);
    else if (NT_SUCCESS(status) && srb->direction == ORV_SRB_OUT)
        status = UnitWrite(pipe, data, srb->transferLength, moved);
    if (NT_SUCCESS(status))
        status = ReadStatusByte(pipe, &targetStatus);
    if (!NT_SUCCESS(status))
        return status;
    *senseValid = targetStatus == TARGET_STATUS_CHECK && RequestSense(pipe, sense);
    *srbStatus = *senseValid ? ORV_SRB_STATUS_ERROR_AUTOSENSE
                 : targetStatus == TARGET_STATUS_GOOD ? ORV_SRB_STATUS_SUCCESS
                                                      : SRB_STATUS_ERROR;
    return STATUS_SUCCESS;
}

typedef struct {
    OrvRelayJob job;
    HANDLE caller; /* the process the status and sense go to */
    OrvScsiSrb srb;
    UCHAR *data;   /* the IRP's buffer, touched only while the IRP is the job's */
    UCHAR copy[1];
} PendingCommand;

static void RunPending(OrvRelayJob *job, HANDLE pipe)
{
    PendingCommand *command = (PendingCommand *)job;
    const OrvScsiSrb *srb = &command->srb;
    UCHAR sense[ORV_SRB_SENSE_BYTES];
    UCHAR srbStatus = 0;
    BOOLEAN senseValid = FALSE, written;
    ULONG moved = 0;
    NTSTATUS status;
    PIRP irp;
    if (pipe) {
        status = RunCommand(pipe, srb, srb->direction == ORV_SRB_NO_DATA ? NULL : command->copy, &moved,
                            &srbStatus, sense, &senseValid);
        irp = OrvRelayClaim(job);
        if (irp && !NT_SUCCESS(status)) {
            OrvRelayComplete(irp, status, 0);
        } else if (irp) {
            if (command->data && srb->direction == ORV_SRB_IN && moved)
                RtlCopyMemory(command->data, command->copy, moved);
            written = ToCaller(command->caller, srb->statusAddress, &srbStatus, 1)
                      && (!senseValid
                          || ToCaller(command->caller, srb->senseAddress, sense, orv_scsi_srb_sense_bytes(srb)));
            OrvRelayComplete(irp, written ? STATUS_SUCCESS : STATUS_ACCESS_VIOLATION, written ? moved : 0);
        }
    }
    ZwClose(command->caller);
    ExFreePool(command);
}

static NTSTATUS NTAPI DispatchControl(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    OrvScsiSrb srb;
    UCHAR *data = NULL;
    HANDLE caller = NULL;
    PendingCommand *command;

    if (!OrvRelayOpened(irp))
        return OrvRelayComplete(irp, STATUS_INVALID_HANDLE, 0);
    if (code != SCSISCAN_CMD_CODE)
        return OrvRelayComplete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    if (orv_scsi_srb_read((const unsigned char *)irp->AssociatedIrp.SystemBuffer, inLength,
                          irp->MdlAddress ? outLength : 0, &srb)
        != ORV_SRB_OK)
        return OrvRelayComplete(irp, STATUS_INVALID_PARAMETER, 0);
    if (srb.direction != ORV_SRB_NO_DATA) {
        /* Direct I/O: Wine copies the caller's buffer in and out again. */
        data = (UCHAR *)MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority);
        if (!data)
            return OrvRelayComplete(irp, STATUS_INVALID_PARAMETER, 0);
    }
    /* The caller must be reachable before the unit runs anything. */
    if (!NT_SUCCESS(OpenCaller(&caller)))
        return OrvRelayComplete(irp, STATUS_ACCESS_DENIED, 0);

    /* The unit may never answer: the caller may cancel, so the exchange runs
     * in the file's turn with a copy of the data. */
    command = (PendingCommand *)ExAllocatePool(NonPagedPool, sizeof(PendingCommand) + srb.transferLength);
    if (!command) {
        ZwClose(caller);
        return OrvRelayComplete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    }
    command->caller = caller;
    command->srb = srb;
    command->data = data;
    if (data && srb.direction == ORV_SRB_OUT)
        RtlCopyMemory(command->copy, data, srb.transferLength);
    return OrvRelayQueue(irp, &command->job, RunPending);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    return OrvRelayStart(driver, L"\\Device\\Scanner", L"\\DosDevices\\Scanner", DO_DIRECT_IO,
                         ORV_RELAY_WATCHER_SCSI);
}
