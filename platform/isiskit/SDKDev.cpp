/*
 * Talks to scanners through Windows Still Image (STI): lists the devices, opens one, locks it and
 * sends SCSI command blocks through its escape call. Opening closes the old device, loads STI if
 * needed, lists again and picks an entry; the pass-through class then sends an INQUIRY to check
 * that the device suits the driver. The device pointer, lock flag and list are shared between
 * threads under the kit lock, so slow calls work on a counted reference outside it. Failures leave
 * as thrown int codes, the type the pass-through Open catches to close the device again.
 */
#include "SDKDev.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CriticalSectionLock.h"
#include "KitCapabilities.h"
#include "orv/IsisErrors.h"

namespace orv::kit {

using namespace isis;
using KitLockHolder = CriticalSectionLock;

namespace {
std::string Narrow(const WCHAR* text) {
    if (!text) return std::string();
    // The length -1 makes the count include the terminator. A text that needs more than 256 bytes
    // makes the conversion fail, so the result is empty, not cut short.
    char buf[256];
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buf, sizeof buf, nullptr, nullptr);
    return n > 0 ? std::string(buf) : std::string();
}

// The instance of an internal name: what follows its first backslash.
const WCHAR* Instance(const WCHAR* key) {
    // The result points into the caller's key and lives only as long as it. A key ending in
    // "\0001" with no earlier backslash gives "0001"; one without a backslash is given back whole.
    const WCHAR* slash = wcschr(key, L'\\');
    return slash ? slash + 1 : key;
}

// Gives -1 for anything that is not a hex digit, a blank included, which Identify takes as a byte
// the text does not name.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The ISIS code of a failed escape: the device file gone, a request the
// layer refuses, anything else.
int EscapeFailure(HRESULT hr) {
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
        hr == HRESULT_FROM_WIN32(ERROR_DEV_NOT_EXIST))
        return kNoDevice;
    if (hr == E_INVALIDARG) return kBadArgument;
    return kLibraryLoadFailed;
}

// Holds the STI device's lock for one scope unless it was held already.
class ScopedDeviceLock {
public:
    // With heldAlready the scope neither locks nor unlocks: Lock does not count its calls, so a
    // nested Unlock would drop the caller's lock early. When Lock fails the throw leaves the
    // constructor, the destructor does not run, and nothing is unlocked that was not had.
    ScopedDeviceLock(SDKDevC& device, bool heldAlready, DWORD waitMs) : m_device(device), m_mine(!heldAlready) {
        if (m_mine && !m_device.Lock(waitMs)) throw static_cast<int>(kDeviceLockFailed);
    }
    ~ScopedDeviceLock() {
        if (m_mine) m_device.Unlock();
    }
    ScopedDeviceLock(const ScopedDeviceLock&) = delete;
    ScopedDeviceLock& operator=(const ScopedDeviceLock&) = delete;

private:
    SDKDevC& m_device;
    bool m_mine;
};

// A device reference held for one call.
class DeviceRef {
public:
    // Takes over a reference that is already counted, as HoldDevice returns it, and adds none of
    // its own. Null is allowed; test with operator bool before using the arrow.
    explicit DeviceRef(sti::IStiDevice* device) : m_device(device) {}
    ~DeviceRef() {
        if (m_device) m_device->Release();
    }
    DeviceRef(const DeviceRef&) = delete;
    DeviceRef& operator=(const DeviceRef&) = delete;
    sti::IStiDevice* operator->() const { return m_device; }
    explicit operator bool() const { return m_device != nullptr; }

private:
    sti::IStiDevice* m_device;
};

// The top three bits of an opcode are its group, which fixes the block's length: 0x12 >> 5 is 0,
// so 6 bytes; 0x28 gives 1, so 10; 0xA8 gives 5, so 12. The remaining groups count as 16. Exec
// copies this many bytes, so the caller's block must be at least that long.
int CdbLength(uint8_t opcode) {
    switch (opcode >> 5) {
    case 0: return 6;
    case 1:
    case 2: return 10;
    case 5: return 12;
    default: return 16;
    }
}
}  // namespace

SDKDevC::SDKDevC() { InitializeCriticalSection(&m_csKit); }

SDKDevC::~SDKDevC() {
    // The order matters: the device is unlocked before its release, and the library is freed last
    // because the code behind both interfaces may live in it.
    if (m_pStiDevice) {
        if (m_bLocked) m_pStiDevice->UnLockDevice();
        m_pStiDevice->Release();
    }
    if (m_pSti) m_pSti->Release();
    if (m_hStiLib) FreeLibrary(m_hStiLib);
    DeleteCriticalSection(&m_csKit);
}

sti::IStiDevice* SDKDevC::HoldDevice() {
    KitLockHolder hold(m_csKit);
    // The reference is added under the lock; otherwise Close on another thread could release the
    // last one between reading the pointer and using it.
    if (m_pStiDevice) m_pStiDevice->AddRef();
    return m_pStiDevice;
}

void SDKDevC::Init() {
    KitLockHolder hold(m_csKit);
    // A second call does nothing while the STI object exists, so EnumerateSti can call this each
    // time. A library loaded by an attempt that failed later is kept and used again by the next
    // one.
    if (m_pSti) return;
    if (!m_hStiLib) m_hStiLib = LoadLibraryA(sti::kLibrary);
    if (!m_hStiLib) throw static_cast<int>(kLibraryLoadFailed);
    auto create = reinterpret_cast<sti::StiCreateInstanceWFn>(
        reinterpret_cast<void*>(GetProcAddress(m_hStiLib, "StiCreateInstanceW")));
    if (!create) throw static_cast<int>(kLibraryLoadFailed);
    if (FAILED(create(GetModuleHandleA(nullptr), sti::kVersion, &m_pSti, nullptr)) || !m_pSti) {
        // Cleared so that the next Init tries again instead of taking a failed object for a good
        // one.
        m_pSti = nullptr;
        throw static_cast<int>(kNoDevice);
    }
}

// The device goes before the STI object that created it. The pointer is taken out under the lock
// and released outside it. The library stays loaded until the destructor, ready for another Init.
void SDKDevC::Uninit() {
    Close();
    sti::IStillImageW* stillImage = nullptr;
    {
        KitLockHolder hold(m_csKit);
        stillImage = m_pSti;
        m_pSti = nullptr;
        STIDeviceNames.clear();
        m_bStiListed = false;
    }
    if (stillImage) stillImage->Release();
}

// Works in three steps: copy the STI list under the lock, filter the copy without it, then put the
// result in place under the lock. Other threads see the old list or the new one, not a half-filled
// one.
void SDKDevC::EnumerateSti() {
    Init();
    std::vector<STIDeviceNameC> listed;
    {
        KitLockHolder hold(m_csKit);
        if (!m_pSti) throw static_cast<int>(kNoDevice);  // closed again by another thread
        DWORD count = 0;
        void* list = nullptr;
        if (FAILED(m_pSti->GetDeviceList(0, 0, &count, &list))) throw static_cast<int>(kNoDevice);
        auto* devices = static_cast<sti::STI_DEVICE_INFORMATIONW*>(list);
        for (DWORD i = 0; i < count; ++i) {
            // Zeroed first, because wcsncpy adds no terminator when it copies the full 127
            // characters; the last element stays zero. A longer description is cut to 127 bytes by
            // snprintf.
            STIDeviceNameC entry = {};
            std::snprintf(entry.szName, sizeof entry.szName, "%s", Narrow(devices[i].pszDeviceDescription).c_str());
            wcsncpy(entry.szDeviceKey, devices[i].szDeviceInternalName, 127);
            listed.push_back(entry);
        }
        // STI allocates the list and leaves freeing it to the caller. The entries are copies, so
        // they outlive it.
        if (list) LocalFree(list);
    }
    // MatchSTI is the driver's and may ask the core: outside the lock.
    std::vector<STIDeviceNameC> matching;
    for (const STIDeviceNameC& entry : listed)
        if (MatchSTI(entry.szName)) matching.push_back(entry);
    KitLockHolder hold(m_csKit);
    STIDeviceNames = std::move(matching);
    m_bStiListed = true;
}

// A name "STI - <instance>" chooses the device with that instance; any other
// name the device of that name or internal name; no name the first device.
void SDKDevC::Open(const char* name) {
    // The old device is closed before anything can fail, so a failed Open leaves no device from
    // before the call.
    Close();
    EnumerateSti();
    KitLockHolder hold(m_csKit);
    if (!m_pSti) throw static_cast<int>(kNoDevice);
    // The list's size stands for "none chosen yet"; the loop stops at the first match. An empty
    // list therefore ends in kNoDevice too, with or without a name.
    size_t chosen = STIDeviceNames.size();
    for (size_t i = 0; i < STIDeviceNames.size() && chosen == STIDeviceNames.size(); ++i) {
        const STIDeviceNameC& e = STIDeviceNames[i];
        if (!name || !*name) chosen = i;
        else if (std::strncmp(name, "STI - ", 6) == 0 && Narrow(Instance(e.szDeviceKey)) == name + 6) chosen = i;
        else if (_stricmp(name, e.szName) == 0 || _stricmp(name, Narrow(e.szDeviceKey).c_str()) == 0) chosen = i;
    }
    if (chosen == STIDeviceNames.size()) throw static_cast<int>(kNoDevice);
    // Brings the device in use to the front of the list; the creation below relies on this and
    // uses entry 0.
    if (chosen != 0) std::swap(STIDeviceNames[0], STIDeviceNames[chosen]);
    sti::IStiDevice* device = nullptr;
    if (FAILED(m_pSti->CreateDevice(STIDeviceNames[0].szDeviceKey, sti::STI_DEVICE_CREATE_BOTH, &device, nullptr)) ||
        !device)
        throw static_cast<int>(kNoDevice);
    // Another thread may have opened a device meanwhile: the newer one stays.
    if (m_pStiDevice) {
        if (m_bLocked) m_pStiDevice->UnLockDevice();
        m_pStiDevice->Release();
    }
    // The new device starts unlocked, whatever the state of the one it replaces.
    m_bLocked = false;
    m_pStiDevice = device;
}

// The fields are cleared under the lock, so of two threads closing at once only one gets the
// pointer and releases it. Unlocking and releasing run outside the lock. A call still running on a
// reference from HoldDevice keeps the object alive until it ends.
void SDKDevC::Close() {
    sti::IStiDevice* device = nullptr;
    bool locked = false;
    {
        KitLockHolder hold(m_csKit);
        device = m_pStiDevice;
        locked = m_bLocked;
        m_pStiDevice = nullptr;
        m_bLocked = false;
    }
    if (!device) return;
    if (locked) device->UnLockDevice();
    device->Release();
}

BOOL SDKDevC::IsOpen() {
    KitLockHolder hold(m_csKit);
    return m_pStiDevice != nullptr;
}

// A device without an STI object counts as locked. The wait for the device
// runs outside the kit lock; a device closed meanwhile is let go again.
BOOL SDKDevC::Lock(DWORD waitMs) {
    sti::IStiDevice* device = nullptr;
    {
        KitLockHolder hold(m_csKit);
        // Locks are not counted: a second Lock succeeds at once, and a single Unlock ends them
        // all.
        if (!m_pStiDevice || m_bLocked) return TRUE;
        device = m_pStiDevice;
        device->AddRef();
    }
    DeviceRef held(device);
    if (FAILED(device->LockDevice(waitMs))) return FALSE;
    {
        KitLockHolder hold(m_csKit);
        // The reference held here keeps the object's address from being reused, so an equal
        // pointer means the same device and not a newer one at the old address.
        if (m_pStiDevice == device && !m_bLocked) {
            m_bLocked = true;
            return TRUE;
        }
    }
    device->UnLockDevice();  // closed meanwhile: nothing left to hold
    return TRUE;
}

void SDKDevC::Unlock() {
    KitLockHolder hold(m_csKit);
    if (m_pStiDevice && m_bLocked) m_pStiDevice->UnLockDevice();
    m_bLocked = false;
}

// Lists the devices at most once, and only when the STI object exists; before Init the count is
// that of the list as it stands. EnumerateSti is called after the lock is dropped because it runs
// the driver's MatchSTI.
int SDKDevC::CountStiDevices() {
    bool list = false;
    {
        KitLockHolder hold(m_csKit);
        list = !m_bStiListed && m_pSti;
    }
    if (list) EnumerateSti();
    KitLockHolder hold(m_csKit);
    return static_cast<int>(STIDeviceNames.size());
}

// The base accepts every device; an override narrows the list by name.
BYTE SDKDevC::MatchSTI(const char*) { return TRUE; }

// The kit recognises GOOD and BUSY; any other status means: read the sense data.
void SDKDevC::CheckCommandStatus(int result, const uint8_t* status) {
    // The transport result comes first, since the status byte means nothing when the command did
    // not run. No status at all counts as good. A check condition (0x02) ends in
    // kErrCommandStatus, and GetSenseBytes then gives the details.
    if (result != kOk) throw result;
    if (!status || status[0] == kScsiGood) return;
    if (status[0] == kScsiBusy) throw static_cast<int>(kDeviceInUse);
    throw kErrCommandStatus;
}

// Copies the smaller of the two lengths and returns it: 18 bytes kept and room for 32 gives 18.
// Zero means no usable buffer or no sense data.
int SDKDevC::GetSenseBytes(uint8_t* buffer, int length) {
    if (!buffer || length <= 0) return 0;
    const int n = length < m_senseLength ? length : m_senseLength;
    std::memcpy(buffer, m_sense, n);
    return n;
}

// The custom escape: (out buffer, out size, escape code, in buffer, in size);
// with 0x8003 and a 64-byte buffer the device's own name.
int SDKDevC::SendCustom(DWORD out, DWORD outSize, DWORD code, DWORD in, DWORD inSize) {
    // Neither the device lock nor the kept sense data is touched here; a caller that needs the
    // device to itself must call Lock first.
    DeviceRef device(HoldDevice());
    if (!device) throw static_cast<int>(kNoDevice);
    DWORD used = 0;
    const HRESULT hr =
        device->Escape(code, reinterpret_cast<void*>(in), inSize, reinterpret_cast<void*>(out), outSize, &used);
    if (FAILED(hr)) throw static_cast<int>(kLibraryLoadFailed);
    return kOk;
}

void SDKDevC::Reset() {
    DeviceRef device(HoldDevice());
    if (device) device->DeviceReset();
}

int SDKDevC::GetStatus() { return IsOpen() ? kOk : kNoDevice; }

const STIDeviceNameC* SDKDevC::GetStiDevice(int index) {
    // The pointer goes into the list itself, so it holds only until the list is next replaced or
    // cleared, and Open may swap another device into its place.
    if (index < 0 || static_cast<size_t>(index) >= STIDeviceNames.size()) return nullptr;
    return &STIDeviceNames[index];
}

// INQUIRY data against the identification capabilities (KitCapabilities.h):
// the expected bytes (hexadecimal text) where the mask text has a '1'; a
// blank expected byte matches any. Texts shorter than the length leave the
// rest of the mask at '0' and refuse a masked byte they do not name.
BOOL SDKDevC::Identify(const uint8_t* inquiry, int length) {
    const int n = static_cast<int>(DeviceCapability(cap::kStiIdLength, 0));
    const char* bytes = reinterpret_cast<const char*>(DeviceCapability(cap::kStiIdBytes | cap::kText, 0));
    const char* mask = reinterpret_cast<const char*>(DeviceCapability(cap::kStiIdMask | cap::kText, 0));
    // Without all three capabilities there is nothing to compare, and any device passes.
    if (n <= 0 || !bytes || !mask) return TRUE;
    if (!inquiry || length < n) return FALSE;
    const size_t byteDigits = std::strlen(bytes);
    const size_t maskChars = std::strlen(mask);
    for (size_t i = 0; i < static_cast<size_t>(n) && i < maskChars; ++i) {
        if (mask[i] != '1') continue;
        int high = 0, low = 0;
        // The length test comes first, so the text is not read past its end. With bytes "06" and
        // mask "11", index 0 expects 0x06, while index 1 would need digits 2 and 3 of a two-digit
        // text and is refused.
        if (2 * i + 1 >= byteDigits || (high = HexDigit(bytes[2 * i])) < 0 || (low = HexDigit(bytes[2 * i + 1])) < 0)
            return FALSE;
        const uint8_t expected = static_cast<uint8_t>(high << 4 | low);
        if (expected != cap::kStiIdAnyByte && inquiry[i] != expected) return FALSE;
    }
    return TRUE;
}

// Milliseconds, passed on to Lock; the numbers here apply when the driver names no value of its
// own.
DWORD SDKDevC::OpenTimeout() { return static_cast<DWORD>(DeviceCapability(cap::kStiOpenTimeout, 1000)); }
DWORD SDKDevC::WaitTimeout() { return static_cast<DWORD>(DeviceCapability(cap::kStiWaitTimeout, 25000)); }
void SDKDevC::SetSimulation(BOOL on) { m_bSimulation = on != FALSE; }
BOOL SDKDevC::IsSimulation() { return m_bSimulation; }
void SDKDevC::ClearSense() { m_senseLength = 0; }
// The base knows no capabilities and hands back the default, so with it Identify passes all
// devices and the pass-through Open skips its INQUIRY. Text capabilities travel as a pointer in
// the uintptr_t, with 0 for none.
uintptr_t SDKDevC::DeviceCapability(uint32_t, uintptr_t defaultValue) { return defaultValue; }

// --- SCSI layer ---

void SDKScsiC::Exec(const uint8_t*, DWORD, void*, DWORD, int) { throw static_cast<int>(kNotSupported); }

void SDKScsiC::Inquiry(uint8_t* data, DWORD length) {
    // The allocation length is a single byte, so a request for 300 asks the device for 255. Exec
    // still gets the full length as the buffer's size.
    const uint8_t cdb[6] = {0x12, 0, 0, 0, static_cast<uint8_t>(length > 255 ? 255 : length), 0};
    Exec(cdb, 0, data, length, kDirIn);
}

// Moves no data: the answer is whether Exec returns or throws.
void SDKScsiC::TestUnitReady() {
    const uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
    Exec(cdb, 0, nullptr, 0, kDirNone);
}

void SDKScsiC::RequestSense() {
    uint8_t sense[kSenseBytesMax] = {};
    const uint8_t cdb[6] = {0x03, 0, 0, 0, static_cast<uint8_t>(kSenseBytesMax), 0};
    Exec(cdb, 0, sense, sizeof sense, kDirIn);
    // Copied only after Exec returns, because the pass-through Exec writes m_sense itself from its
    // reply. If Exec throws, nothing is copied. The length is set to the full size; bytes the
    // device did not send are zero.
    std::memcpy(m_sense, sense, sizeof sense);
    m_senseLength = kSenseBytesMax;
}

// Asks for the same three capabilities as Identify, so Open sends no INQUIRY whose answer would
// not be compared.
bool SDKSTIPassthroughC::HasIdentification() {
    return DeviceCapability(cap::kStiIdLength, 0) > 0 && DeviceCapability(cap::kStiIdBytes | cap::kText, 0) &&
           DeviceCapability(cap::kStiIdMask | cap::kText, 0);
}

void SDKSTIPassthroughC::Open(const char* name) {
    SDKDevC::Open(name);
    if (!HasIdentification()) return;
    const DWORD length = static_cast<DWORD>(DeviceCapability(cap::kStiIdLength, 0));
    std::vector<uint8_t> inquiry(length, 0);
    BOOL ours = FALSE;
    try {
        // The base Open leaves the device unlocked, so the lock is normally taken here. Exec,
        // called by Inquiry, then finds m_bLocked set and leaves locking to this scope.
        ScopedDeviceLock lock(*this, m_bLocked, OpenTimeout());
        Inquiry(inquiry.data(), length);
        ours = Identify(inquiry.data(), static_cast<int>(length));
    } catch (int) {
        // Unwinding has already ended the lock's scope. Closing before the rethrow means a failed
        // check does not leave the device open.
        Close();
        throw;
    }
    if (!ours) {
        Close();
        throw static_cast<int>(kNoDevice);
    }
}

// One command through the STI device's SCSI escape; the status then goes
// through CheckCommandStatus with the sense bytes kept for it.
void SDKSTIPassthroughC::Exec(const uint8_t* cdb, DWORD, void* data, DWORD length, int direction) {
    if (!cdb) throw static_cast<int>(kBadArgument);
    // Declared before the lock, so it is destroyed after it: the device is unlocked first and the
    // reference goes last.
    DeviceRef device(HoldDevice());
    if (!device) throw static_cast<int>(kNoDevice);
    ScopedDeviceLock lock(*this, m_bLocked, WaitTimeout());
    const DWORD outBytes = direction == kDirOut ? length : 0;
    const DWORD inBytes = direction == kDirIn ? length : 0;
    // The request is one block, header then outgoing data; the reply is laid out the same way with
    // incoming data. A 36-byte INQUIRY sends the header alone and makes room for the reply header
    // plus 36 bytes.
    std::string request(sizeof(sti::StiScsiRequest) + outBytes, '\0');
    auto* req = reinterpret_cast<sti::StiScsiRequest*>(request.data());
    req->cdbLength = static_cast<uint8_t>(CdbLength(cdb[0]));
    std::memcpy(req->cdb, cdb, req->cdbLength);
    req->direction = static_cast<uint8_t>(direction);
    req->dataLength = length;
    if (outBytes && data) std::memcpy(request.data() + sizeof(sti::StiScsiRequest), data, outBytes);
    std::string reply(sizeof(sti::StiScsiReply) + inBytes, '\0');
    DWORD used = 0;
    const HRESULT hr = device->Escape(sti::kEscapeScsiCommand, request.data(), static_cast<DWORD>(request.size()),
                                            reply.data(), static_cast<DWORD>(reply.size()), &used);
    if (FAILED(hr)) throw EscapeFailure(hr);
    const auto* rep = reinterpret_cast<const sti::StiScsiReply*>(reply.data());
    // Cut to the size of m_sense and stored before the status check, so the bytes are there for
    // GetSenseBytes when that check throws.
    m_senseLength = rep->senseLength > kSenseBytesMax ? static_cast<int>(kSenseBytesMax) : rep->senseLength;
    std::memcpy(m_sense, rep->sense, m_senseLength);
    if (inBytes && data) {
        // The device may report fewer or more bytes than asked: 24 of 36 copies 24, and a larger
        // count is held to 36. The rest of the caller's buffer is left as it was.
        const DWORD n = rep->dataLength < inBytes ? rep->dataLength : inBytes;
        std::memcpy(data, reply.data() + sizeof(sti::StiScsiReply), n);
    }
    CheckCommandStatus(kOk, &rep->status);
}

}  // namespace orv::kit
