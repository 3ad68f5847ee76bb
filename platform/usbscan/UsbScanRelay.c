/*
 * Stand-in for the USB still-image driver: a kernel-mode driver that creates
 * the device files \\.\USBSCAN0 .. \\.\USBSCAN50 the unit reports as
 * plugged in, and relays every open,
 * control request, write and read on them to the simulated unit over a named
 * pipe. It keeps no unit state of its own: whether a number answers, and what
 * it answers, is the unit's business.
 */
#include "RelayPipe.h"

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

/* A write, read or control request as one exchange, in the file's turn. */
typedef struct {
    OrvRelayJob job;
    ULONG kind, value, length, extra;
    UCHAR bytes[1]; /* the payload out, then the reply's payload in */
} Forward;

static void RunForward(OrvRelayJob *job, HANDLE pipe)
{
    Forward *forward = (Forward *)job;
    OrvRelayReply reply;
    NTSTATUS status;
    PIRP irp;
    if (pipe) {
        status = OrvRelayExchange(pipe, forward->kind, forward->value, forward->bytes, forward->length,
                                  forward->extra, &reply, forward->bytes);
        irp = OrvRelayClaim(job);
        if (irp && !NT_SUCCESS(status)) {
            OrvRelayComplete(irp, status, 0);
        } else if (irp) {
            if (reply.length)
                RtlCopyMemory(irp->AssociatedIrp.SystemBuffer, forward->bytes, reply.length);
            OrvRelayComplete(irp, status, forward->kind == ORV_RELAY_WRITE ? reply.value : reply.length);
        }
    }
    ExFreePool(forward);
}

/* A unit that does not answer must not hold the caller: it may cancel. */
static NTSTATUS Relay(PIRP irp, ULONG kind, ULONG value, ULONG length, ULONG extra)
{
    OrvRelayRequest request;
    Forward *forward;
    if (!OrvRelayOpened(irp))
        return OrvRelayComplete(irp, STATUS_INVALID_HANDLE, 0);
    request.kind = kind;
    request.value = value;
    request.length = length;
    request.extra = extra;
    if (!OrvRelayRequestFits(&request))
        return OrvRelayComplete(irp, STATUS_INVALID_PARAMETER, 0);
    forward = (Forward *)ExAllocatePool(NonPagedPool, sizeof(Forward) + (length > extra ? length : extra));
    if (!forward)
        return OrvRelayComplete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
    forward->kind = kind;
    forward->value = value;
    forward->length = length;
    forward->extra = extra;
    if (length)
        RtlCopyMemory(forward->bytes, irp->AssociatedIrp.SystemBuffer, length);
    return OrvRelayQueue(irp, &forward->job, RunForward);
}

static NTSTATUS NTAPI DispatchWrite(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    return Relay(irp, ORV_RELAY_WRITE, 0, stack->Parameters.Write.Length, 0);
}

static NTSTATUS NTAPI DispatchRead(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    return Relay(irp, ORV_RELAY_READ, 0, 0, stack->Parameters.Read.Length);
}

static NTSTATUS NTAPI DispatchControl(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    /* Only buffered control codes: the unit sees plain bytes in and out. */
    if (OrvRelayOpened(irp) && (code & 3) != METHOD_BUFFERED)
        return OrvRelayComplete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    return Relay(irp, ORV_RELAY_IOCTL, code, stack->Parameters.DeviceIoControl.InputBufferLength,
                 stack->Parameters.DeviceIoControl.OutputBufferLength);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    driver->MajorFunction[IRP_MJ_WRITE] = DispatchWrite;
    driver->MajorFunction[IRP_MJ_READ] = DispatchRead;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    return OrvRelayStart(driver, L"\\Device\\Usbscan", L"\\DosDevices\\USBSCAN", DO_BUFFERED_IO,
                         ORV_RELAY_WATCHER_USB);
}
