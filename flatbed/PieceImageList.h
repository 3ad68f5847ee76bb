// Where the driver stage gathers one page's images before it hands the page
// out in pieces: in memory, or spooled to a temporary file for large colour
// pages under the TWAIN bridge and in low-memory mode.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>

#include "orv/OrvImage.h"

namespace glassbed {

// The page as an image (properties of its first image, length = all lines)
// and as a source of bytes.
struct IPieceImageList : orv::IOrvImage2 {
    // slot 16: takes over the caller's reference; 0 or an ISIS code
    virtual int STDMETHODCALLTYPE add(orv::IOrvImage* image) = 0;
    virtual int STDMETHODCALLTYPE done() = 0;                 // slot 17: the page is complete
    virtual void STDMETHODCALLTYPE clear() = 0;               // slot 18: a new page
    virtual BOOL STDMETHODCALLTYPE is_done() = 0;             // slot 19
    // slot 20: *length in: room, out: bytes copied (0 at the end)
    virtual void STDMETHODCALLTYPE read_bytes(uint8_t* destination, int32_t* length) = 0;
    virtual int32_t STDMETHODCALLTYPE get_total_size() = 0;  // slot 21: 0 before done
};

}  // namespace glassbed

#include "PageImageFacade.h"

namespace glassbed {

// The page's images in memory; each image is released once copied out.
class CPieceImageList final : public CPageImageFacade<IPieceImageList> {
public:
    CPieceImageList() = default;

    int STDMETHODCALLTYPE add(orv::IOrvImage* image) override;
    int STDMETHODCALLTYPE done() override;
    void STDMETHODCALLTYPE clear() override;
    BOOL STDMETHODCALLTYPE is_done() override { return m_done; }
    void STDMETHODCALLTYPE read_bytes(uint8_t* destination, int32_t* length) override;
    int32_t STDMETHODCALLTYPE get_total_size() override;

private:
    ~CPieceImageList() override;

    std::deque<orv::IOrvImage*> m_images;
    bool m_has_first = false;
    bool m_single = false;
    bool m_reading = false;
    int32_t m_position = 0;  // bytes of the front image already handed out
    int32_t m_end = 0;       // single-image mode: the bytes to hand out
    BOOL m_done = FALSE;
};

// How the spool file is written and read (tests put in failing calls).
struct SpoolFileCalls {
    BOOL (*write)(HANDLE file, const void* data, DWORD size, DWORD* written);
    BOOL (*read)(HANDLE file, void* data, DWORD size, DWORD* read);
};
// Null restores the system's calls.
void SetSpoolFileCalls(const SpoolFileCalls* calls);

// The page's lines in a temporary file named "big....tmp", image after image
// with nothing between them; no image stays in memory.
class CPieceImageListFor1200dpi final : public CPageImageFacade<IPieceImageList> {
public:
    CPieceImageListFor1200dpi() = default;

    // The first image makes the file; a file that cannot be made or written
    // fails the page: -4509 on a full disk, else -4500 (shown and logged).
    int STDMETHODCALLTYPE add(orv::IOrvImage* image) override;
    // Reopens the file for reading.
    int STDMETHODCALLTYPE done() override;
    void STDMETHODCALLTYPE clear() override;
    BOOL STDMETHODCALLTYPE is_done() override { return m_done; }
    // The file is deleted once a read finds nothing more.
    void STDMETHODCALLTYPE read_bytes(uint8_t* destination, int32_t* length) override;
    int32_t STDMETHODCALLTYPE get_total_size() override;

    const std::string& path() const { return m_path; }

private:
    ~CPieceImageListFor1200dpi() override;
    int add_to_spool(orv::IOrvImage* image);
    void close_file();
    // Logs and shows the file error; -4509 for a full disk, else -4500.
    int file_error(DWORD error);

    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
    bool m_has_first = false;
    BOOL m_done = FALSE;
};

// The folder for spool files, with a trailing backslash: [PFS] "SMP272TempPath"
// (made when missing) when [PFS] "SMP272" is on, else the user's temporary
// folder. Empty on failure.
std::string SpoolFolder();

}  // namespace glassbed
