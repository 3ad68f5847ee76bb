// The unprocessed page kept in a temporary file ("pfs" prefix) for as long
// as the store object lives, and given back as one image or as bands of
// 100 mm. The file holds the page's lines, sync bytes each, top line first.
#pragma once

#include <cstdint>
#include <string>

#include "TempFiles.h"
#include "orv/OrvOriginalImageStore.h"

namespace orv {

class COriginalImageStore final : public IOriginalImageStore, public IOriginalImageStore2 {
public:
    COriginalImageStore() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int STDMETHODCALLTYPE get_image(IOrvImage** out) override;
    int STDMETHODCALLTYPE get_images(IOrvEnumImage** out) override;

    // Writes the page into a new file in one write: 0, -4433 when the file
    // cannot be made or written, -4509 when the disk took fewer bytes.
    int write_image(IOrvImage* image);

    // The pipe form: the maker gives the page's layout, then appends its
    // lines and closes the file. open_file: 0 or -4433.
    int open_file(int32_t width, int32_t length, int32_t bpp, int32_t xres, int32_t yres, int32_t sync,
                  int32_t colorLayout);
    // 0, the write's error as an HRESULT, or -4509 for a short write.
    int32_t append_lines(const uint8_t* lines, uint32_t bytes);
    void close_file();

    const std::string& file_name() const { return m_fileName; }

private:
    ~COriginalImageStore();
    // A new image with its own buffer, as the page is laid out, with `lines` lines.
    IOrvImage* make_image(int32_t lines) const;
    // Reads the next `lines` lines of the open file into the image; a short
    // read is logged and leaves the rest zero.
    void read_lines(CFile& file, IOrvImage* image) const;

    LONG m_refs = 1;
    std::string m_fileName;
    int32_t m_width = 0;
    int32_t m_length = 0;
    int32_t m_bpp = 0;
    int32_t m_xres = 0;
    int32_t m_yres = 0;
    int32_t m_sync = 0;
    int32_t m_colorLayout = 0;
    CFile m_writing;  // open while the pipe form writes the page
};

}  // namespace orv
