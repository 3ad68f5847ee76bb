// The wire between the stand-in USB still-image driver (usbscan.sys) and the
// simulated unit (plt470sim). Plain C: the kernel driver includes it too.
//
// Which device files exist is the unit's choice: a watcher thread of the driver
// asks for it and creates or removes the names (the open of a device file
// cannot fail from the driver's side under Wine, it does not wait for it).
// Each handle opened on \\.\USBSCANn is one connection to the pipe below. The
// driver sends a request (header, then `length` bytes of payload) and reads one
// reply (header, then `length` bytes). All numbers are little-endian u32.
#ifndef ORV_USBSCANRELAY_H
#define ORV_USBSCANRELAY_H

#define ORV_RELAY_PIPE_NAME    "\\\\.\\pipe\\plt470sim"
#define ORV_RELAY_PIPE_NAME_NT L"\\??\\pipe\\plt470sim"

// Device files \\.\USBSCAN0 .. \\.\USBSCAN50, as many as the still-image class knows.
#define ORV_RELAY_DEVICE_COUNT 51

enum OrvRelayKind {
    // value = device number; no payload. Reply status 0 = the unit is there.
    ORV_RELAY_OPEN = 1,
    // value = control code; payload = input buffer; extra = output buffer size.
    ORV_RELAY_IOCTL = 2,
    // payload = bytes the host wrote. Reply length 0, reply value = bytes taken.
    ORV_RELAY_WRITE = 3,
    // extra = bytes the host asked for. Reply payload = bytes delivered.
    ORV_RELAY_READ = 4,
    // A driver's watcher: value = the presence generation it has applied,
    // extra = which relay watches (ORV_RELAY_WATCHER_USB, _SCSI).
    // The reply comes when the unit's generation differs, or after at most
    // ORV_RELAY_WATCH_MS: value = generation, payload = one byte per device
    // number (1 = the device file exists).
    ORV_RELAY_WATCH = 5
};

#define ORV_RELAY_WATCH_MS 300

// The relays that watch the unit: each applies the presence on its own.
#define ORV_RELAY_WATCHER_USB  0
#define ORV_RELAY_WATCHER_SCSI 1

// A watcher without a unit sleeps on its wake event, the name followed by the
// watcher's number (an auto-reset event the relay makes); a unit sets each
// one once its pipe listens.
#define ORV_RELAY_WAKE_NAME    "Global\\plt470sim_relay_wake_"
#define ORV_RELAY_WAKE_NAME_NT L"\\BaseNamedObjects\\plt470sim_relay_wake_"

typedef struct OrvRelayRequest {
    unsigned int kind;
    unsigned int value;
    unsigned int length;  // payload bytes that follow
    unsigned int extra;
} OrvRelayRequest;

typedef struct OrvRelayReply {
    unsigned int status;  // 0 success, else the NTSTATUS the request completes with
    unsigned int value;   // bytes taken (WRITE)
    unsigned int length;  // payload bytes that follow (READ, IOCTL)
    unsigned int reserved;
} OrvRelayReply;

// Completion codes the unit may give (NTSTATUS values, Win32 error in comment).
#define ORV_RELAY_NO_DEVICE      0xC0000034u  // object name not found → 2
#define ORV_RELAY_DISCONNECTED   0xC000009Du  // device not connected → 1167
#define ORV_RELAY_IO_ERROR       0xC0000185u  // I/O device error → 1117

// Largest payload in one message: a firmware piece or a whole-page READ.
#define ORV_RELAY_MAX_PAYLOAD (64u * 1024u * 1024u)

// Both ends check every length they receive. The unit serves only a request
// that fits its kind (anything else answers ORV_RELAY_IO_ERROR and touches no
// connection); the relays take only a reply that fits the request they sent
// (anything else fails the host's request rather than being cut to size).
static inline int OrvRelayRequestFits(const OrvRelayRequest *request)
{
    switch (request->kind) {
    case ORV_RELAY_OPEN:
        return request->length == 0 && request->value < ORV_RELAY_DEVICE_COUNT;
    case ORV_RELAY_IOCTL:
        return request->length <= ORV_RELAY_MAX_PAYLOAD && request->extra <= ORV_RELAY_MAX_PAYLOAD;
    case ORV_RELAY_WRITE:
        return request->length <= ORV_RELAY_MAX_PAYLOAD;
    case ORV_RELAY_READ:
        return request->length == 0 && request->extra <= ORV_RELAY_MAX_PAYLOAD;
    case ORV_RELAY_WATCH:
        return request->length == 0 && request->extra <= ORV_RELAY_WATCHER_SCSI;
    default:
        return 0;
    }
}

static inline int OrvRelayReplyFits(const OrvRelayRequest *request, const OrvRelayReply *reply)
{
    if (reply->status != 0)
        return reply->length == 0;
    switch (request->kind) {
    case ORV_RELAY_OPEN:
        return reply->length == 0;
    case ORV_RELAY_IOCTL:
    case ORV_RELAY_READ:
        return reply->length <= request->extra;
    case ORV_RELAY_WRITE:
        return reply->length == 0 && reply->value <= request->length;
    case ORV_RELAY_WATCH:
        return reply->length == ORV_RELAY_DEVICE_COUNT;
    default:
        return 0;
    }
}

#endif
