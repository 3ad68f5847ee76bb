// A page kept in a temporary file instead of memory: the lines are written
// where they belong as they come (in any order), and the page is handed out
// as a list of bands that each read their lines only when their data is
// asked for and free them with their last reference. A page that goes out of
// process is never held whole by the scanning process this way.
#pragma once

#include <windows.h>

#include <cstdint>

#include "ImageInfo.h"
#include "orv/OrvImage.h"

namespace orv {

class CSpoolFile;

class CSpooledPage final : public IOrvEnumImage {
public:
    // Bytes of lines a band of the list holds at most (at least one line).
    static constexpr int32_t kBandBytes = 4 << 20;

    // An empty page of info.length lines of info.sync bytes (0: the depth's
    // packed line) in a new temporary file named "big....tmp". 0, or the
    // Win32 error as an HRESULT (E_OUTOFMEMORY, E_INVALIDARG for a page of
    // no lines or more than a signed 32-bit count of bytes).
    static HRESULT create(const ImageInfo& info, CSpooledPage** out);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // The bands of kBandBytes (the last one the rest), top of the page first.
    int32_t STDMETHODCALLTYPE get_count() override;
    // A new band object each time: its lines are read at its first get_data.
    HRESULT STDMETHODCALLTYPE get_image(int32_t index, IOrvImage** out) override;
    void STDMETHODCALLTYPE destroy() override { delete this; }

    // Writes `lines` lines starting at page line `first`; 0, E_INVALIDARG
    // outside the page, or the Win32 error as an HRESULT (a full disk is
    // HRESULT_FROM_WIN32(ERROR_DISK_FULL)).
    HRESULT write_lines(int32_t first, const uint8_t* data, int32_t lines);

    int32_t length() const { return m_info.length; }
    int32_t sync() const { return m_info.sync; }
    int32_t band_lines() const { return m_bandLines; }
    // The temporary file; it goes with the page's and its bands' last reference.
    const char* path() const;

private:
    CSpooledPage(CSpoolFile* file, const ImageInfo& info);
    ~CSpooledPage();

    LONG m_refs = 1;
    CSpoolFile* m_file;
    ImageInfo m_info;
    int32_t m_bandLines;
};

}  // namespace orv
