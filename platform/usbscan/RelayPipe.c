#include "RelayPipe.h"

/* The unit's pipe may be between two listening instances for a moment. */
#define RELAY_CONNECT_TRIES 40
#define RELAY_CONNECT_WAIT_100NS (-250000LL) /* 25 ms, relative */

/*
 * Waiting for a unit that is not running: the unit's pipe server sets the
 * watcher's wake event once it listens, so the watcher sleeps on that instead
 * of trying the pipe again and again (each try costs winedevice.exe and the
 * wineserver a server round under emulation). The bound only covers a unit
 * that cannot reach the event; without the event the watcher tries every
 * 100 ms as before.
 */
#define RELAY_WATCH_WAKE_100NS (-20000000LL) /* 2 s, relative */
#define RELAY_WATCH_RETRY_100NS (-1000000LL) /* 100 ms, relative */

NTSYSAPI NTSTATUS NTAPI ZwCreateEvent(PHANDLE event, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                      EVENT_TYPE type, BOOLEAN initialState);
NTSYSAPI NTSTATUS NTAPI ZwWaitForSingleObject(HANDLE handle, BOOLEAN alertable, PLARGE_INTEGER timeout);

#define RELAY_NAME_CHARS 48

static BOOLEAN g_present[ORV_RELAY_DEVICE_COUNT]; /* watcher thread only */
static const WCHAR *g_devicePrefix;
static const WCHAR *g_linkPrefix;
static ULONG g_watcher;

/* prefix followed by n in decimal; no C runtime in a kernel driver. */
static void NumberedName(WCHAR *out, const WCHAR *prefix, ULONG n)
{
    WCHAR digits[12];
    int count = 0;
    while (*prefix)
        *out++ = *prefix++;
    do {
        digits[count++] = (WCHAR)(L'0' + n % 10);
        n /= 10;
    } while (n);
    while (count)
        *out++ = digits[--count];
    *out = 0;
}

static ULONG DeviceNumber(PDEVICE_OBJECT device)
{
    return *(ULONG *)device->DeviceExtension;
}

NTSTATUS OrvRelayComplete(PIRP irp, NTSTATUS status, ULONG_PTR information)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

/*
 * An open device file. Its requests run one after another on a worker that
 * the system's work queue lends while the file has any waiting: under Wine
 * a thread started for each request cost more than the exchange itself.
 * The pipe lives as long as the file or a request that still runs on it.
 */
typedef struct {
    HANDLE pipe;
    PIO_WORKITEM worker;
    LIST_ENTRY queue;   /* waiting jobs, in order; under the cancel spin lock */
    BOOLEAN serving;    /* the worker is lent or due; under the cancel spin lock */
    LONG references;    /* the file's own and the lent worker's */
} RelayFile;

static RelayFile *FileOf(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    return stack->FileObject ? (RelayFile *)stack->FileObject->FsContext : NULL;
}

BOOLEAN OrvRelayOpened(PIRP irp)
{
    return FileOf(irp) != NULL;
}

static void ReleaseFile(RelayFile *file)
{
    if (InterlockedDecrement(&file->references) == 0) {
        ZwClose(file->pipe);
        IoFreeWorkItem(file->worker);
        ExFreePool(file);
    }
}

NTSTATUS OrvRelayTransfer(HANDLE pipe, BOOLEAN write, void *buffer, ULONG length)
{
    UCHAR *bytes = (UCHAR *)buffer;
    while (length > 0) {
        IO_STATUS_BLOCK io;
        NTSTATUS status = write
            ? ZwWriteFile(pipe, NULL, NULL, NULL, &io, bytes, length, NULL, NULL)
            : ZwReadFile(pipe, NULL, NULL, NULL, &io, bytes, length, NULL, NULL);
        if (!NT_SUCCESS(status))
            return status;
        if (io.Information == 0)
            return STATUS_PIPE_BROKEN;
        bytes += io.Information;
        length -= (ULONG)io.Information;
    }
    return STATUS_SUCCESS;
}

/* Reads and drops `length` bytes of a reply nobody can take. */
static NTSTATUS Drain(HANDLE pipe, ULONG length)
{
    UCHAR scrap[256];
    NTSTATUS status = STATUS_SUCCESS;
    while (NT_SUCCESS(status) && length > 0) {
        ULONG piece = length < sizeof(scrap) ? length : sizeof(scrap);
        status = OrvRelayTransfer(pipe, FALSE, scrap, piece);
        length -= piece;
    }
    return status;
}

NTSTATUS OrvRelayExchange(HANDLE pipe, ULONG kind, ULONG value, const void *payload, ULONG length,
                          ULONG extra, OrvRelayReply *reply, void *buffer)
{
    OrvRelayRequest request;
    NTSTATUS status;
    request.kind = kind;
    request.value = value;
    request.length = length;
    request.extra = extra;
    if (!OrvRelayRequestFits(&request))
        return STATUS_INVALID_PARAMETER;
    status = OrvRelayTransfer(pipe, TRUE, &request, sizeof(request));
    if (NT_SUCCESS(status) && length > 0)
        status = OrvRelayTransfer(pipe, TRUE, (void *)payload, length);
    if (NT_SUCCESS(status))
        status = OrvRelayTransfer(pipe, FALSE, reply, sizeof(*reply));
    if (!NT_SUCCESS(status))
        return STATUS_DEVICE_NOT_CONNECTED;
    if (!OrvRelayReplyFits(&request, reply)) {
        /* A unit that breaks its own framing is past saving: leave the rest. */
        if (reply->length <= ORV_RELAY_MAX_PAYLOAD && !NT_SUCCESS(Drain(pipe, reply->length)))
            return STATUS_DEVICE_NOT_CONNECTED;
        return STATUS_IO_DEVICE_ERROR;
    }
    if (reply->length > 0 && !NT_SUCCESS(OrvRelayTransfer(pipe, FALSE, buffer, reply->length)))
        return STATUS_DEVICE_NOT_CONNECTED;
    if (reply->status != 0)
        return NT_SUCCESS((NTSTATUS)reply->status) ? STATUS_IO_DEVICE_ERROR : (NTSTATUS)reply->status;
    return STATUS_SUCCESS;
}

/* Called with the cancel spin lock held; the job stays queued or running,
 * and learns it lost its IRP. */
static VOID NTAPI CancelJob(PDEVICE_OBJECT device, PIRP irp)
{
    OrvRelayJob *job = (OrvRelayJob *)irp->Tail.Overlay.DriverContext[0];
    job->irp = NULL;
    IoReleaseCancelSpinLock(irp->CancelIrql);
    OrvRelayComplete(irp, STATUS_CANCELLED, 0);
}

/* The file's worker: its jobs in order until none waits. */
static VOID NTAPI ServeFile(PDEVICE_OBJECT device, PVOID context)
{
    RelayFile *file = (RelayFile *)context;
    for (;;) {
        OrvRelayJob *job;
        BOOLEAN wanted;
        KIRQL irql;
        IoAcquireCancelSpinLock(&irql);
        if (IsListEmpty(&file->queue)) {
            file->serving = FALSE;
            IoReleaseCancelSpinLock(irql);
            break;
        }
        job = CONTAINING_RECORD(RemoveHeadList(&file->queue), OrvRelayJob, link);
        wanted = job->irp != NULL;
        IoReleaseCancelSpinLock(irql);
        job->run(job, wanted ? file->pipe : NULL);
    }
    ReleaseFile(file);
}

NTSTATUS OrvRelayQueue(PIRP irp, OrvRelayJob *job, OrvRelayJobRoutine run)
{
    RelayFile *file = FileOf(irp);
    BOOLEAN cancelled, start = FALSE;
    KIRQL irql;
    job->run = run;
    job->irp = irp;
    irp->Tail.Overlay.DriverContext[0] = job;
    IoMarkIrpPending(irp);
    IoAcquireCancelSpinLock(&irql);
    cancelled = irp->Cancel;
    if (!cancelled) {
        IoSetCancelRoutine(irp, CancelJob);
        InsertTailList(&file->queue, &job->link);
        start = !file->serving;
        if (start) {
            file->serving = TRUE;
            InterlockedIncrement(&file->references);
        }
    }
    IoReleaseCancelSpinLock(irql);
    if (cancelled) {
        /* Given up before it was queued: it never reaches the unit. */
        job->irp = NULL;
        OrvRelayComplete(irp, STATUS_CANCELLED, 0);
        run(job, NULL);
    } else if (start) {
        IoQueueWorkItem(file->worker, ServeFile, DelayedWorkQueue, file);
    }
    return STATUS_PENDING;
}

PIRP OrvRelayClaim(OrvRelayJob *job)
{
    KIRQL irql;
    PIRP irp;
    IoAcquireCancelSpinLock(&irql);
    irp = job->irp;
    job->irp = NULL;
    /* Still holding its cancel routine: not cancelled, the job completes it.
     * A cancelled IRP may be gone already: it is not touched at all. */
    if (irp && !IoSetCancelRoutine(irp, NULL))
        irp = NULL;
    IoReleaseCancelSpinLock(irql);
    return irp;
}

static NTSTATUS OpenPipe(HANDLE *pipe)
{
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES attributes;
    IO_STATUS_BLOCK io;
    LARGE_INTEGER wait;
    NTSTATUS status = STATUS_OBJECT_NAME_NOT_FOUND;
    int attempt;

    RtlInitUnicodeString(&name, ORV_RELAY_PIPE_NAME_NT);
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE,
                               NULL, NULL);
    wait.QuadPart = RELAY_CONNECT_WAIT_100NS;
    for (attempt = 0; attempt < RELAY_CONNECT_TRIES; ++attempt) {
        status = ZwCreateFile(pipe, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &attributes,
                              &io, NULL, FILE_ATTRIBUTE_NORMAL, 0, FILE_OPEN,
                              FILE_SYNCHRONOUS_IO_NONALERT | FILE_NON_DIRECTORY_FILE, NULL, 0);
        if (status != STATUS_PIPE_BUSY && status != STATUS_PIPE_NOT_AVAILABLE
            && status != STATUS_INSTANCE_NOT_AVAILABLE)
            break;
        KeDelayExecutionThread(KernelMode, FALSE, &wait);
    }
    return status;
}

static NTSTATUS NTAPI DispatchCreate(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    OrvRelayReply reply;
    HANDLE pipe = NULL;
    RelayFile *file;
    NTSTATUS status = OpenPipe(&pipe);
    if (!NT_SUCCESS(status))
        /* No unit running at all: the device file is not there. */
        return OrvRelayComplete(irp, STATUS_OBJECT_NAME_NOT_FOUND, 0);
    status = OrvRelayExchange(pipe, ORV_RELAY_OPEN, DeviceNumber(device), NULL, 0, 0, &reply, NULL);
    file = NT_SUCCESS(status) ? (RelayFile *)ExAllocatePool(NonPagedPool, sizeof(RelayFile)) : NULL;
    if (file) {
        file->worker = IoAllocateWorkItem(device);
        if (!file->worker) {
            ExFreePool(file);
            file = NULL;
        }
    }
    if (!file) {
        ZwClose(pipe);
        return OrvRelayComplete(irp, NT_SUCCESS(status) ? STATUS_INSUFFICIENT_RESOURCES : status, 0);
    }
    file->pipe = pipe;
    InitializeListHead(&file->queue);
    file->serving = FALSE;
    file->references = 1;
    stack->FileObject->FsContext = file;
    return OrvRelayComplete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS NTAPI DispatchClose(PDEVICE_OBJECT device, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MajorFunction == IRP_MJ_CLOSE && stack->FileObject
        && stack->FileObject->FsContext) {
        /* A request the caller gave up may still run on the pipe. */
        ReleaseFile((RelayFile *)stack->FileObject->FsContext);
        stack->FileObject->FsContext = NULL;
    }
    return OrvRelayComplete(irp, STATUS_SUCCESS, 0);
}

/* Gives device number n its \DosDevices name, or takes it away. */
static void SetPresent(ULONG n, BOOLEAN present)
{
    WCHAR deviceText[RELAY_NAME_CHARS], linkText[RELAY_NAME_CHARS];
    UNICODE_STRING deviceName, linkName;
    if (present == g_present[n])
        return;
    NumberedName(deviceText, g_devicePrefix, n);
    NumberedName(linkText, g_linkPrefix, n);
    RtlInitUnicodeString(&deviceName, deviceText);
    RtlInitUnicodeString(&linkName, linkText);
    if (present ? NT_SUCCESS(IoCreateSymbolicLink(&linkName, &deviceName))
                : NT_SUCCESS(IoDeleteSymbolicLink(&linkName)))
        g_present[n] = present;
}

/*
 * The named auto-reset event a starting unit sets for this watcher
 * (ORV_RELAY_WAKE_NAME_NT); NULL when it cannot be made.
 */
static HANDLE OpenWakeEvent(void)
{
    WCHAR text[RELAY_NAME_CHARS];
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES attributes;
    HANDLE event = NULL;
    NumberedName(text, ORV_RELAY_WAKE_NAME_NT, g_watcher);
    RtlInitUnicodeString(&name, text);
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE | OBJ_OPENIF,
                               NULL, NULL);
    if (!NT_SUCCESS(ZwCreateEvent(&event, EVENT_ALL_ACCESS, &attributes, SynchronizationEvent, FALSE)))
        return NULL;
    return event;
}

/*
 * Keeps the device file names in step with the unit: asks which numbers are
 * plugged in and waits for changes. Without a unit (no pipe, or the pipe
 * breaks) no name exists.
 */
static void NTAPI WatchUnit(PVOID context)
{
    LARGE_INTEGER retry;
    HANDLE wake = OpenWakeEvent();
    ULONG n;
    retry.QuadPart = wake ? RELAY_WATCH_WAKE_100NS : RELAY_WATCH_RETRY_100NS;
    for (;;) {
        HANDLE pipe = NULL;
        ULONG generation = 0;
        if (NT_SUCCESS(OpenPipe(&pipe))) {
            for (;;) {
                OrvRelayReply reply;
                UCHAR present[ORV_RELAY_DEVICE_COUNT];
                if (!NT_SUCCESS(OrvRelayExchange(pipe, ORV_RELAY_WATCH, generation, NULL, 0, g_watcher, &reply,
                                                 present)))
                    break;
                for (n = 0; n < ORV_RELAY_DEVICE_COUNT; ++n)
                    SetPresent(n, present[n] != 0);
                generation = reply.value;
            }
            ZwClose(pipe);
        }
        for (n = 0; n < ORV_RELAY_DEVICE_COUNT; ++n)
            SetPresent(n, FALSE);
        if (wake)
            ZwWaitForSingleObject(wake, FALSE, &retry);
        else
            KeDelayExecutionThread(KernelMode, FALSE, &retry);
    }
}

NTSTATUS OrvRelayStart(PDRIVER_OBJECT driver, const WCHAR *devicePrefix, const WCHAR *linkPrefix,
                       ULONG ioFlags, ULONG watcherId)
{
    HANDLE watcher;
    NTSTATUS status;
    ULONG n;
    g_devicePrefix = devicePrefix;
    g_linkPrefix = linkPrefix;
    g_watcher = watcherId;
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;

    for (n = 0; n < ORV_RELAY_DEVICE_COUNT; ++n) {
        WCHAR deviceText[RELAY_NAME_CHARS];
        UNICODE_STRING deviceName;
        PDEVICE_OBJECT device;
        NumberedName(deviceText, devicePrefix, n);
        RtlInitUnicodeString(&deviceName, deviceText);
        status = IoCreateDevice(driver, sizeof(ULONG), &deviceName, FILE_DEVICE_UNKNOWN, 0,
                                FALSE, &device);
        if (!NT_SUCCESS(status))
            return status;
        *(ULONG *)device->DeviceExtension = n;
        device->Flags |= ioFlags;
        device->Flags &= ~DO_DEVICE_INITIALIZING;
    }
    /* The relay stays loaded until the prefix's server ends: no unload. */
    status = PsCreateSystemThread(&watcher, THREAD_ALL_ACCESS, NULL, NULL, NULL, WatchUnit, NULL);
    if (NT_SUCCESS(status))
        ZwClose(watcher);
    return status;
}
