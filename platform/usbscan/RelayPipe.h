/*
 * What the kernel relays to the simulated unit share (usbscan.sys,
 * scsiscan.sys): the pipe wire of orv/UsbScanRelay.h, the device objects of
 * the unit's device numbers, their opening and closing, the requests each
 * open file serves in turn, and the watcher that gives a number its
 * \DosDevices name while the unit has it plugged in.
 */
#ifndef ORV_RELAYPIPE_H
#define ORV_RELAYPIPE_H

#include <ntddk.h>
#include "orv/UsbScanRelay.h"

NTSTATUS OrvRelayComplete(PIRP irp, NTSTATUS status, ULONG_PTR information);
/* Whether the IRP's device file was opened (it has its pipe). */
BOOLEAN OrvRelayOpened(PIRP irp);
NTSTATUS OrvRelayTransfer(HANDLE pipe, BOOLEAN write, void *buffer, ULONG length);
/*
 * One request and its reply. The reply's payload lands in `buffer`, which
 * holds what the request asks for: `extra` bytes for a read or control
 * request, ORV_RELAY_DEVICE_COUNT for a watch, nothing otherwise. Answers
 * STATUS_SUCCESS with `reply` filled; STATUS_INVALID_PARAMETER for a request
 * the wire cannot carry (nothing is sent); STATUS_DEVICE_NOT_CONNECTED when
 * the pipe fails; the unit's own status when it refused; STATUS_IO_DEVICE_ERROR
 * for a reply that does not fit the request (its payload is drained, so the
 * wire stays in step).
 */
NTSTATUS OrvRelayExchange(HANDLE pipe, ULONG kind, ULONG value, const void *payload, ULONG length,
                          ULONG extra, OrvRelayReply *reply, void *buffer);

/*
 * A request the caller may give up, as the real drivers' are: it waits its
 * turn on its device file (the unit answers one exchange at a time on a
 * file's pipe), runs on the file's worker into buffers of its own, and its
 * IRP stays pending meanwhile. A cancelled IRP is completed at once
 * (STATUS_CANCELLED): one still waiting never reaches the unit; one that
 * runs has the unit's late answer read and dropped, so the caller's buffer
 * is never written after it was given back.
 *
 * The job is the first member of the request's own record.
 */
typedef struct OrvRelayJob OrvRelayJob;
/* Runs the request on `pipe` when its turn comes, and frees the record.
 * `pipe` is NULL for a request cancelled before its turn: only free it. */
typedef void (*OrvRelayJobRoutine)(OrvRelayJob *job, HANDLE pipe);
struct OrvRelayJob {
    LIST_ENTRY link;
    PIRP irp; /* NULL once given back: cancelled, or claimed by the job */
    OrvRelayJobRoutine run;
};

/* Queues the job on the IRP's device file; the IRP is then pending and the
 * job the worker's. Answers STATUS_PENDING. */
NTSTATUS OrvRelayQueue(PIRP irp, OrvRelayJob *job, OrvRelayJobRoutine run);
/* For the job once its exchange is done: the IRP when it is still the job's
 * to complete (not cancelled), else NULL. */
PIRP OrvRelayClaim(OrvRelayJob *job);

/*
 * Creates \Device\<devicePrefix>0 .. 50 with `ioFlags` (DO_BUFFERED_IO or
 * DO_DIRECT_IO), sets the open and close dispatchers, and starts the watcher
 * that links \DosDevices\<linkPrefix>n to the numbers the unit reports
 * (`watcherId`: ORV_RELAY_WATCHER_USB or _SCSI, so the unit tells them apart).
 */
NTSTATUS OrvRelayStart(PDRIVER_OBJECT driver, const WCHAR *devicePrefix, const WCHAR *linkPrefix,
                       ULONG ioFlags, ULONG watcherId);

#endif
