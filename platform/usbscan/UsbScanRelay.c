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

/* A unit that does not answer must not hold the caller: it may cancel either transfer. */
static NTSTATUS NTAPI DispatchWrite(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    HANDLE pipe = OrvRelayPipeOf(irp);
    if (!pipe)
        return OrvRelayComplete(irp, STATUS_INVALID_HANDLE, 0);
    return OrvRelayTransferCancellable(irp, pipe, TRUE, stack->Parameters.Write.Length);
}

static NTSTATUS NTAPI DispatchRead(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    HANDLE pipe = OrvRelayPipeOf(irp);
    if (!pipe)
        return OrvRelayComplete(irp, STATUS_INVALID_HANDLE, 0);
    return OrvRelayTransferCancellable(irp, pipe, FALSE, stack->Parameters.Read.Length);
}

static NTSTATUS NTAPI DispatchControl(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    HANDLE pipe = OrvRelayPipeOf(irp);
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    ULONG inLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG outLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    OrvRelayReply reply;
    NTSTATUS status;
    if (!pipe)
        return OrvRelayComplete(irp, STATUS_INVALID_HANDLE, 0);
    /* Only buffered control codes: the unit sees plain bytes in and out. */
    if ((code & 3) != METHOD_BUFFERED)
        return OrvRelayComplete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
    status = OrvRelayExchange(pipe, ORV_RELAY_IOCTL, code, irp->AssociatedIrp.SystemBuffer, inLength, outLength,
                              &reply, irp->AssociatedIrp.SystemBuffer);
    return OrvRelayComplete(irp, status, NT_SUCCESS(status) ? reply.length : 0);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath)
{
    driver->MajorFunction[IRP_MJ_WRITE] = DispatchWrite;
    driver->MajorFunction[IRP_MJ_READ] = DispatchRead;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    return OrvRelayStart(driver, L"\\Device\\Usbscan", L"\\DosDevices\\USBSCAN", DO_BUFFERED_IO,
                         ORV_RELAY_WATCHER_USB);
}
