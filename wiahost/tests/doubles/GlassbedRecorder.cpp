// A Glassbed.dll that records what xb360host asks of the WIA driver object:
// one line per call, appended to the file that WIAHOST_RECORD names. Scripted
// by the environment xb360host inherits: WIAHOST_INIT (Init's HRESULT, decimal)
// and WIAHOST_PAGE ("lines,sync": the page scan returns, bytes counting up).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orv/WiaFlatbed.h"

namespace {

// An unset variable, an empty one and one too long for the buffer all come back as "". On overflow
// the API returns the size it needs, which fails the n < sizeof value test.
std::string Env(const char* name) {
    char value[512] = "";
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? value : "";
}

// Opens and closes the file on every call, so earlier lines are already written out if the host
// dies later. Text past 1023 characters is cut, and without WIAHOST_RECORD nothing is recorded.
void Record(const char* format, ...) {
    const std::string path = Env("WIAHOST_RECORD");
    if (path.empty()) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FILE* f = fopen(path.c_str(), "ab");
    if (!f) return;
    fprintf(f, "%s\n", line);
    fclose(f);
}

class Page final : public orv::IOrvImage {
public:
    Page(int32_t lines, int32_t sync) : m_lines(lines), m_sync(sync), m_data(new uint8_t[size_t(lines) * sync]) {
        // The cast to uint8_t wraps after 255. With 4 lines of 10 bytes the values run 0 to 39,
        // and the third line starts at 20.
        for (size_t i = 0; i < size_t(lines) * sync; ++i) m_data[i] = uint8_t(i);
    }
    ~Page() { delete[] m_data; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (--m_refs) return m_refs;
        Record("page released");
        delete this;
        return 0;
    }
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_data; }
    // One 8-bit sample per pixel makes the width equal to the bytes per line, so rows carry no
    // padding.
    int32_t STDMETHODCALLTYPE get_width() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_length() override { return m_lines; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_spp() override { return 1; }
    int32_t STDMETHODCALLTYPE get_bps() override { return 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return 8; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }

private:
    // Starts at 1: that reference belongs to whoever receives the page from scan.
    ULONG m_refs = 1;
    int32_t m_lines, m_sync;
    uint8_t* m_data;
};

class Driver final : public orv::IOrvFlatbedDriverEx {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Only the call that drops the count to zero is recorded, so a "Release" line means the driver
    // object was destroyed.
    ULONG STDMETHODCALLTYPE Release() override {
        if (--m_refs) return m_refs;
        Record("Release");
        delete this;
        return 0;
    }
    HRESULT STDMETHODCALLTYPE Init(const char* port) override {
        Record("Init %s", port);
        const std::string hr = Env("WIAHOST_INIT");
        // Parsing in 64 bits lets both 2147500037 and -2147467259 become 0x80004005. Text that is
        // not a number parses as 0, which is S_OK.
        return hr.empty() ? S_OK : static_cast<HRESULT>(strtoll(hr.c_str(), nullptr, 0));
    }
    void STDMETHODCALLTYPE Uninit() override { Record("Uninit"); }
    void STDMETHODCALLTYPE get_scannerinfo(orv::ORVWIASCANNERINFO* info) override {
        // dwSize is read as the caller set it; fields not assigned below keep the caller's values.
        Record("get_scannerinfo %u", info->dwSize);
        info->unit = 1200;
        info->max_width = 10200;
        info->max_length = 14040;
    }
    HRESULT STDMETHODCALLTYPE set_scanparam(orv::ORVWIASCANPARAM* p) override {
        Record("set_scanparam %d %d %d %d %d %d %d %d %d %d", p->size, p->width, p->height, p->left, p->top, p->xdpi,
               p->ydpi, p->bpp, p->brightness, p->contrast);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE scan(orv::IOrvImage** out) override {
        Record("scan");
        int lines = 4, sync = 10;
        // Fields that fail to parse keep their defaults: "6" gives 6 lines of 10 bytes. The
        // settings from set_scanparam do not affect the page.
        sscanf(Env("WIAHOST_PAGE").c_str(), "%d,%d", &lines, &sync);
        *out = new Page(lines, sync);
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};

}  // namespace

// simulate is only recorded. The caller owns the new driver's single reference.
extern "C" HRESULT ORV_STDCALL CreateFlatbedDriverEx(orv::IOrvFlatbedDriverEx** out, BOOL simulate) {
    Record("CreateFlatbedDriverEx %d", simulate);
    *out = new Driver();
    return S_OK;
}
