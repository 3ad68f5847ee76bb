/*
 * Implements the still-image object and the device object that callers reach through
 * StiCreateInstanceW. The still-image object answers list and info requests by reading the
 * configuration anew and packing it into one LocalAlloc block. CreateDevice looks a device up by
 * its internal name and gives the new device object its own copy of the configuration. That object
 * then serves the lock and the escapes, and keeps the error code of a failed call for
 * GetLastError.
 */
#include "StiObjects.h"

#include <cstring>
#include <new>

#include "ScsiEscape.h"

namespace orv::sti {

namespace {
// Identifiers of the two interfaces, fixed by this layer.
constexpr IID kIidStillImageW = {0x5A1E0B31, 0x4C0E, 0x4B7D, {0x9A, 0x61, 0x27, 0x0F, 0x31, 0x5B, 0x8C, 0x02}};
constexpr IID kIidStiDevice = {0x5A1E0B32, 0x4C0E, 0x4B7D, {0x9A, 0x61, 0x27, 0x0F, 0x31, 0x5B, 0x8C, 0x02}};

// Size with the terminator: two characters take (2 + 1) * 2 = 6 bytes, an empty text 2.
size_t TextBytes(const std::wstring& s) { return (s.size() + 1) * sizeof(WCHAR); }

// One allocation: the records, then the texts they point to. Freed by the
// caller with LocalFree.
STI_DEVICE_INFORMATIONW* BuildList(const std::vector<StiDeviceConfig>& devices) {
    size_t bytes = devices.size() * sizeof(STI_DEVICE_INFORMATIONW);
    // This sum has to cover the same five texts that the loop below stores with put; a text added
    // in one place alone would overrun the block or waste room.
    for (const auto& d : devices)
        bytes += TextBytes(d.vendor) + TextBytes(d.description) + TextBytes(d.port) + TextBytes(d.propProvider) +
                 TextBytes(d.localName);
    // An empty list still allocates one byte, so that null means out of memory and nothing else.
    // LPTR zeroes the block.
    auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, bytes ? bytes : 1));
    if (!block) return nullptr;
    auto* records = reinterpret_cast<STI_DEVICE_INFORMATIONW*>(block);
    BYTE* text = block + devices.size() * sizeof(STI_DEVICE_INFORMATIONW);
    // Copies a text with its terminator to the write position, advances it and returns where the
    // copy starts.
    auto put = [&text](const std::wstring& s) {
        auto* out = reinterpret_cast<LPWSTR>(text);
        std::memcpy(text, s.c_str(), TextBytes(s));
        text += TextBytes(s);
        return out;
    };
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& d = devices[i];
        STI_DEVICE_INFORMATIONW& r = records[i];
        r.dwSize = sizeof(STI_DEVICE_INFORMATIONW);
        r.DeviceType = d.type;
        // Copies at most one character less than the field holds; the zeroed block supplies the
        // terminator when the name is cut.
        wcsncpy(r.szDeviceInternalName, d.internalName.c_str(), kMaxInternalName - 1);
        r.DeviceCapabilities = d.capabilities;
        r.dwHardwareConfiguration = 0;
        r.pszVendorDescription = put(d.vendor);
        r.pszDeviceDescription = put(d.description);
        r.pszPortName = put(d.port);
        r.pszPropProvider = put(d.propProvider);
        r.pszLocalName = put(d.localName);
    }
    return records;
}
}  // namespace

// --- CStillImage ---

HRESULT CStillImage::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIidStillImageW)) return E_NOINTERFACE;
    *out = static_cast<IStillImageW*>(this);
    AddRef();
    return S_OK;
}

ULONG CStillImage::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG CStillImage::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return n;
}

HRESULT CStillImage::Initialize(HINSTANCE, DWORD) { return S_OK; }

// kDeviceTypeDefault takes every device, another type just the matching ones, still in subkey
// order. With no match the call succeeds with count 0 and a non-null block, which the caller frees
// like a filled one.
HRESULT CStillImage::GetDeviceList(DWORD type, DWORD, DWORD* count, void** list) {
    if (!count || !list) return E_POINTER;
    *count = 0;
    *list = nullptr;
    std::vector<StiDeviceConfig> devices = ReadStiDevices();
    if (type != kDeviceTypeDefault) {
        std::vector<StiDeviceConfig> chosen;
        for (auto& d : devices)
            if (d.type == type) chosen.push_back(std::move(d));
        devices.swap(chosen);
    }
    STI_DEVICE_INFORMATIONW* records = BuildList(devices);
    if (!records) return E_OUTOFMEMORY;
    *count = static_cast<DWORD>(devices.size());
    *list = records;
    return S_OK;
}

// Returns the same kind of block as GetDeviceList, holding one record; the caller frees it with
// LocalFree. A null name ends as kErrNotFound.
HRESULT CStillImage::GetDeviceInfo(LPWSTR deviceName, void** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    StiDeviceConfig device;
    if (!FindStiDevice(deviceName, &device)) return kErrNotFound;
    *info = BuildList({device});
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT CStillImage::CreateDevice(LPWSTR deviceName, DWORD, IStiDevice** device, IUnknown* outer) {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    StiDeviceConfig config;
    if (!FindStiDevice(deviceName, &config)) return kErrNotFound;
    // The object starts with one reference, which passes to the caller, so no AddRef is needed
    // here.
    auto* d = new (std::nothrow) CStiDevice(std::move(config));
    if (!d) return E_OUTOFMEMORY;
    *device = d;
    return S_OK;
}

HRESULT CStillImage::GetDeviceValue(LPWSTR deviceName, LPWSTR valueName, DWORD* type, BYTE* data, DWORD* size) {
    StiDeviceConfig device;
    if (!FindStiDevice(deviceName, &device)) return kErrNotFound;
    const LONG rc = ReadDeviceValue(device, valueName, type, data, size);
    // Win32 codes are wrapped rather than flattened, so a caller can still tell ERROR_MORE_DATA
    // from a missing value.
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

// --- CStiDevice ---

CStiDevice::CStiDevice(StiDeviceConfig config) : m_config(std::move(config)) {
    // Reads m_config because the parameter has already been moved from. Objects for the same
    // instance build the same name, such as "StiDeviceLock-0001", and so share one semaphore.
    const std::wstring name = L"StiDeviceLock-" + m_config.instance;
    // Count 1 of 1 means free. If the semaphore already exists, it is opened with its present
    // count, so a lock held elsewhere stays held.
    m_lock = CreateSemaphoreW(nullptr, 1, 1, name.c_str());
}

CStiDevice::~CStiDevice() {
    // A device released while locked gives the lock back here; closing the handle alone would not
    // raise the count again.
    if (m_locked) ReleaseSemaphore(m_lock, 1, nullptr);
    if (m_lock) CloseHandle(m_lock);
}

HRESULT CStiDevice::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIidStiDevice)) return E_NOINTERFACE;
    *out = static_cast<IStiDevice*>(this);
    AddRef();
    return S_OK;
}

ULONG CStiDevice::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG CStiDevice::Release() {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return n;
}

// The lock is held by one device object at a time, across processes.
HRESULT CStiDevice::LockDevice(DWORD timeoutMs) {
    if (!m_lock) return E_FAIL;
    // Waiting again would block on this object's own lock. Repeated locks are not counted: one
    // UnLockDevice frees the device.
    if (m_locked) return S_OK;
    const DWORD rc = WaitForSingleObject(m_lock, timeoutMs);
    if (rc != WAIT_OBJECT_0) {
        m_lastError = ERROR_TIMEOUT;
        return kErrLockTimeout;
    }
    m_locked = true;
    return S_OK;
}

HRESULT CStiDevice::UnLockDevice() {
    // A semaphore has no owner, so releasing it without holding it would free the lock of another
    // object. m_locked is what prevents that.
    if (!m_locked) {
        m_lastError = ERROR_NOT_LOCKED;
        return kErrNotLocked;
    }
    m_locked = false;
    ReleaseSemaphore(m_lock, 1, nullptr);
    return S_OK;
}

// 0x8003: the device's own name in at most 64 bytes; a name that fills them
// has no terminator.
// 0x8010: one SCSI command through the device's port (its device file).
HRESULT CStiDevice::Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* outUsed) {
    // Cleared first, so that a refused or unknown escape reports no bytes.
    if (outUsed) *outUsed = 0;
    if (code == kEscapeScsiCommand) {
        const HRESULT hr = RunScsiEscape(m_config.port, in, inSize, out, outSize, outUsed);
        // Win32 failures are stored as their plain code: 0x80070005 becomes 5. Failures of another
        // facility are stored as ERROR_INVALID_PARAMETER.
        if (FAILED(hr)) m_lastError = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : ERROR_INVALID_PARAMETER;
        return hr;
    }
    if (code != kEscapeDeviceName) {
        m_lastError = ERROR_NOT_SUPPORTED;
        return kErrUnsupported;
    }
    if (!out || outSize == 0) return E_INVALIDARG;
    // The unit answers its name in a field of 64 bytes: a shorter name ends
    // with a terminator, a name that fills the field has none.
    const DWORD limit = outSize < kEscapeNameMaxBytes ? outSize : kEscapeNameMaxBytes;
    const DWORD withTerminator = static_cast<DWORD>(m_config.escapeName.size()) + 1;
    // "NORVI PLT-470" has 13 characters, so 14 bytes go out with the terminator. A name of 100
    // characters is cut to 64 bytes, and an 8-byte buffer gets the first 8, both without
    // terminator.
    const DWORD n = withTerminator < limit ? withTerminator : limit;
    std::memcpy(out, m_config.escapeName.c_str(), n);
    if (outUsed) *outUsed = n;
    return S_OK;
}

// Success does not reset the stored code, so it is meaningful only right after a call that failed.
HRESULT CStiDevice::GetLastError(DWORD* error) {
    if (!error) return E_POINTER;
    *error = m_lastError;
    return S_OK;
}

}  // namespace orv::sti

// The layer's one export.
extern "C" HRESULT ORV_STDCALL StiCreateInstanceW(HINSTANCE, DWORD version, orv::sti::IStillImageW** out,
                                                 IUnknown* outer) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Any version but 0 is accepted; the value is not used further.
    if (version == 0) return E_INVALIDARG;
    auto* sti = new (std::nothrow) orv::sti::CStillImage();
    if (!sti) return E_OUTOFMEMORY;
    *out = sti;
    return S_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
