/*
 * Keeps a page's lines in a temporary file and gives them back as bands. CSpooledPage::create
 * opens a CSpoolFile, write_lines puts lines at first x sync in it, and get_image makes a
 * CSpooledBand that knows its file offset and reads its lines at the first get_data. The page and
 * each band hold a reference to the same CSpoolFile, so a band stays usable after the page is
 * gone. Lines have to be written before a band's first get_data, as the band keeps what it read
 * then.
 */
#include "SpooledPage.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ComAnswer.h"
#include "InfoLog.h"
#include "orv/HResultMap.h"

namespace orv {

namespace {

constexpr const char* kSpoolPrefix = "big";
// One WriteFile or ReadFile moves at most this much.
constexpr uint32_t kIoBytes = 16u << 20;

int32_t LastError() { return HresultFromWin32(static_cast<int32_t>(GetLastError())); }

// Splits the offset into the two halves OVERLAPPED wants: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1. The handle is not opened for overlapped I/O, so the calls still finish before they
// return and this only sets the position.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

// The temporary file behind a page and its bands: positioned reads and
// writes under one lock; the file goes with the last reference.
class CSpoolFile {
public:
    static HRESULT open(CSpoolFile** out) {
        *out = nullptr;
        char folder[MAX_PATH + 1] = {};
        char name[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathA(sizeof folder, folder);
        // GetTempPathA answers the needed size when the buffer is too small, hence the upper
        // check. GetTempFileNameA with 0 picks a free name and creates the empty file, which
        // CREATE_ALWAYS below then opens again.
        if (n == 0 || n >= sizeof folder || GetTempFileNameA(folder, kSpoolPrefix, 0, name) == 0) {
            // Read before logging, which may change the thread's last error; a code that gives no
            // failure becomes E_FAIL, so a null *out does not come with success.
            const int32_t hr = LastError();
            LogError("OrvGetTempPath error %lu", static_cast<unsigned long>(GetLastError()));
            return hr < 0 ? hr : E_FAIL;
        }
        // Deleted when its handle closes, also when the process ends early.
        HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const int32_t hr = LastError();
            LogError("error 0x%x, path:%s", static_cast<unsigned>(hr), name);
            // The file made by GetTempFileNameA exists already, and no handle will delete it on
            // close.
            DeleteFileA(name);
            return hr;
        }
        *out = new (std::nothrow) CSpoolFile(handle, name);
        if (!*out) {
            CloseHandle(handle);
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    void add_ref() { InterlockedIncrement(&m_refs); }
    void release() {
        if (InterlockedDecrement(&m_refs) == 0) delete this;
    }

    HRESULT write(uint64_t offset, const uint8_t* data, uint64_t bytes) {
        Lock lock(m_lock);
        // A request of 40 MiB goes out as 16, 16 and 8; a short write just moves the offset on and
        // the rest follows.
        while (bytes > 0) {
            const DWORD part = static_cast<DWORD>(std::min<uint64_t>(bytes, kIoBytes));
            OVERLAPPED at = At(offset);
            DWORD moved = 0;
            if (!WriteFile(m_handle, data, part, &moved, &at)) return LastError();
            // A success that moves nothing would keep the loop going forever.
            if (moved == 0) return HresultFromWin32(ERROR_DISK_FULL);
            offset += moved;
            data += moved;
            bytes -= moved;
        }
        return S_OK;
    }

    HRESULT read(uint64_t offset, uint8_t* data, uint64_t bytes) {
        Lock lock(m_lock);
        while (bytes > 0) {
            const DWORD part = static_cast<DWORD>(std::min<uint64_t>(bytes, kIoBytes));
            OVERLAPPED at = At(offset);
            DWORD moved = 0;
            if (!ReadFile(m_handle, data, part, &moved, &at)) {
                // Lines never written (a page cut short) read as zeros.
                if (GetLastError() != ERROR_HANDLE_EOF) return LastError();
                moved = 0;
            }
            // The end of the file was reached: what is left of the whole request, not just of this
            // part, is zeroed and the read succeeds.
            if (moved == 0) {
                std::fill(data, data + bytes, uint8_t(0));
                return S_OK;
            }
            offset += moved;
            data += moved;
            bytes -= moved;
        }
        return S_OK;
    }

    const char* path() const { return m_path; }

private:
    struct Lock {
        explicit Lock(CRITICAL_SECTION& section) : s(section) { EnterCriticalSection(&s); }
        ~Lock() { LeaveCriticalSection(&s); }
        CRITICAL_SECTION& s;
    };

    CSpoolFile(HANDLE handle, const char* path) : m_handle(handle) {
        lstrcpynA(m_path, path, sizeof m_path);
        InitializeCriticalSection(&m_lock);
    }
    ~CSpoolFile() {
        CloseHandle(m_handle);
        DeleteCriticalSection(&m_lock);
    }

    LONG m_refs = 1;
    HANDLE m_handle;
    char m_path[MAX_PATH + 1] = {};
    CRITICAL_SECTION m_lock;
};

namespace {

// Lines of the spooled page, read into memory at the first get_data and
// freed with the band.
class CSpooledBand final : public IOrvImage {
public:
    CSpooledBand(CSpoolFile* file, const ImageInfo& info, uint64_t offset) : m_file(file), m_info(info), m_offset(offset) {
        m_file->add_ref();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return AnswerQuery(this, iid, out, {IID_IOrvImage});
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG refs = InterlockedDecrement(&m_refs);
        if (refs == 0) delete this;
        return refs;
    }

    // Null when the lines cannot be had (no memory, a failed read).
    uint8_t* STDMETHODCALLTYPE get_data() override {
        // A failure is remembered, so later calls answer null at once instead of trying the file
        // again.
        if (m_data || m_failed) return m_data;
        const uint64_t bytes = uint64_t(m_info.length) * uint64_t(m_info.sync);
        m_data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
        const HRESULT hr = m_data ? m_file->read(m_offset, m_data, bytes) : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            LogError("spooled band: error 0x%x", static_cast<unsigned>(hr));
            std::free(m_data);
            m_data = nullptr;
            m_failed = true;
        }
        return m_data;
    }
    int32_t STDMETHODCALLTYPE get_width() override { return m_info.width; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_info.length; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_info.sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return m_info.xres; }
    int32_t STDMETHODCALLTYPE get_yres() override { return m_info.yres; }
    int32_t STDMETHODCALLTYPE get_spp() override { return m_info.bpp == 24 ? 3 : 1; }
    // Depths other than 8 and 24 are answered as 1 bit per sample.
    int32_t STDMETHODCALLTYPE get_bps() override { return m_info.bpp == 8 || m_info.bpp == 24 ? 8 : 1; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return m_info.bpp; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override {
        return m_info.bpp == 24 && m_info.color_layout == kColorLayoutPlanar ? 1 : 0;
    }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

private:
    ~CSpooledBand() {
        std::free(m_data);
        m_file->release();
    }

    LONG m_refs = 1;
    CSpoolFile* m_file;
    ImageInfo m_info;
    uint64_t m_offset;
    uint8_t* m_data = nullptr;
    bool m_failed = false;
};

}  // namespace

HRESULT CSpooledPage::create(const ImageInfo& info, CSpooledPage** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Multiplied in 64 bits so that a too large product is seen rather than wrapped; the check on
    // sync also guards the division in the constructor.
    const int64_t bytes = int64_t(info.length) * int64_t(info.sync);
    if (info.length < 1 || info.sync < 1 || info.width < 1 || bytes > INT32_MAX) return E_INVALIDARG;
    CSpoolFile* file = nullptr;
    if (HRESULT hr = CSpoolFile::open(&file); FAILED(hr)) return hr;
    *out = new (std::nothrow) CSpooledPage(file, info);
    if (!*out) {
        file->release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Takes over the reference that open gave the file. A line longer than kBandBytes would divide to
// 0, so a band has at least one line.
CSpooledPage::CSpooledPage(CSpoolFile* file, const ImageInfo& info)
    : m_file(file), m_info(info), m_bandLines(std::max<int32_t>(1, kBandBytes / info.sync)) {
    m_info.data = nullptr;
}

CSpooledPage::~CSpooledPage() { m_file->release(); }

const char* CSpooledPage::path() const { return m_file->path(); }

HRESULT STDMETHODCALLTYPE CSpooledPage::QueryInterface(REFIID iid, void** out) { return AnswerQuery(this, iid, out, {}); }

ULONG STDMETHODCALLTYPE CSpooledPage::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CSpooledPage::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    // destroy deletes the object, so no member may be touched after it.
    destroy();
    return 0;
}

int32_t STDMETHODCALLTYPE CSpooledPage::get_count() { return (m_info.length + m_bandLines - 1) / m_bandLines; }

HRESULT STDMETHODCALLTYPE CSpooledPage::get_image(int32_t index, IOrvImage** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (index < 0 || index >= get_count()) return DISP_E_OVERFLOW;
    const int32_t first = index * m_bandLines;
    ImageInfo band = m_info;
    band.length = std::min(m_bandLines, m_info.length - first);
    *out = new (std::nothrow) CSpooledBand(m_file, band, uint64_t(first) * uint64_t(m_info.sync));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSpooledPage::write_lines(int32_t first, const uint8_t* data, int32_t lines) {
    // Compared with length - first, as first + lines could overflow.
    if (!data || first < 0 || lines < 0 || lines > m_info.length - first) return E_INVALIDARG;
    return m_file->write(uint64_t(first) * uint64_t(m_info.sync), data, uint64_t(lines) * uint64_t(m_info.sync));
}

}  // namespace orv
