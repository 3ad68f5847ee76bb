/*
 * What the kernel relays to the simulated unit share (usbscan.sys,
 * scsiscan.sys): the pipe wire of orv/UsbScanRelay.h, the device objects of
 * the unit's device numbers, their opening and closing, and the watcher that
 * gives a number its \DosDevices name while the unit has it plugged in.
 */
#ifndef ORV_RELAYPIPE_H
#define ORV_RELAYPIPE_H

#include <ntddk.h>
#include "orv/UsbScanRelay.h"

NTSTATUS OrvRelayComplete(PIRP irp, NTSTATUS status, ULONG_PTR information);
/* The pipe of an open device file (NULL before the open). */
HANDLE OrvRelayPipeOf(PIRP irp);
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
 * A read or write the caller may give up, as the real driver's: the exchange
 * runs on a thread of its own, with a buffer of its own (a write's bytes are
 * copied first), and the IRP stays pending. A cancelled IRP is completed at
 * once (STATUS_CANCELLED); the unit's late answer is then read and dropped, so
 * the caller's buffer is never touched after it was given back. `length` is
 * the write's byte count or the read's capacity. Answers STATUS_PENDING (the
 * IRP is completed either way).
 */
NTSTATUS OrvRelayTransferCancellable(PIRP irp, HANDLE pipe, BOOLEAN write, ULONG length);

/* What such a request is built from. A second handle of the file's pipe for
 * the work (the file may be closed while it runs). */
NTSTATUS OrvRelayDuplicate(HANDLE pipe, HANDLE *copy);
/*
 * Makes the IRP pending and cancellable and runs work(context) on a thread of
 * its own. FALSE when it was cancelled already or no thread started: the IRP
 * is then completed, and `context` is the caller's to free.
 */
BOOLEAN OrvRelayPend(PIRP irp, PKSTART_ROUTINE work, void *context);
/* For the work once it is done: TRUE when the IRP is still its to complete. */
BOOLEAN OrvRelayClaim(PIRP irp);

/*
 * Creates \Device\<devicePrefix>0 .. 50 with `ioFlags` (DO_BUFFERED_IO or
 * DO_DIRECT_IO), sets the open and close dispatchers, and starts the watcher
 * that links \DosDevices\<linkPrefix>n to the numbers the unit reports
 * (`watcherId`: ORV_RELAY_WATCHER_USB or _SCSI, so the unit tells them apart).
 */
NTSTATUS OrvRelayStart(PDRIVER_OBJECT driver, const WCHAR *devicePrefix, const WCHAR *linkPrefix,
                       ULONG ioFlags, ULONG watcherId);

#endif
