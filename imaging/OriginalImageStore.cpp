/*
 * Spools an unprocessed page to a temporary file and builds images from it on request. The page
 * arrives either whole through write_image, or through open_file, append_lines in line order and
 * close_file. Both ways record the layout in the same members, which make_image later uses to
 * shape the images that read_lines fills. The file holds no header, so those members are the only
 * description of its contents. Each read opens the file anew and leaves it in place, so a page can
 * be fetched repeatedly until the store is destroyed.
 */
#include "OriginalImageStore.h"

#include <cstring>
#include <new>

#include "EnumImage.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "OrvDll.h"
#include "PageBands.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "OriginalImageStore";

// The whole page as one buffer: sync x length bytes.
uint32_t PageBytes(int32_t sync, int32_t length) {
    uint32_t bytes = 0;
    // A size that ImageBytes refuses becomes 0, and read_lines then reads nothing.
    return pixels::ImageBytes(sync, length, &bytes) ? bytes : 0;
}

}  // namespace

COriginalImageStore::~COriginalImageStore() {
    // The handle must go first: Windows does not delete a file while it is open without delete
    // sharing.
    m_writing.close();
    DeleteTempFile(m_fileName);
}

HRESULT STDMETHODCALLTYPE COriginalImageStore::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    // Both bases derive from IUnknown. Answering it through the same base each time keeps the
    // pointer identical, which COM uses to compare objects.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOriginalImageStore)) {
        *out = static_cast<IOriginalImageStore*>(this);
    } else if (IsEqualIID(iid, IID_IOriginalImageStore2)) {
        *out = static_cast<IOriginalImageStore2*>(this);
    } else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COriginalImageStore::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE COriginalImageStore::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

int COriginalImageStore::write_image(IOrvImage* image) {
    // A page too large for one write cannot be stored: nothing of it would be.
    uint32_t bytes = 0;
    if (!pixels::ImageBytes(image->get_sync(), image->get_length(), &bytes)) return isis::kBadArgument;
    // Kept in the member before anything is written, so the destructor deletes the file even when
    // a later step here fails.
    m_fileName = get_temp_file_name("pfs");
    CFile file;
    if (!file.open(m_fileName, GENERIC_WRITE, 0, OPEN_ALWAYS)) return isis::kBadArgument;
    const int64_t written = file.write(image->get_data(), bytes);
    if (written < 0) return isis::kBadArgument;
    // A count below the request without an error means the disk is full: 20000 of 30000 bytes
    // taken gives kDiskFull.
    if (written < bytes) return isis::kDiskFull;
    // The layout is recorded only once the whole page is in the file.
    m_width = image->get_width();
    m_length = image->get_length();
    m_sync = image->get_sync();
    m_bpp = image->get_bpp();
    m_xres = image->get_xres();
    m_yres = image->get_yres();
    m_colorLayout = 0;
    return 0;
}

int COriginalImageStore::open_file(int32_t width, int32_t length, int32_t bpp, int32_t xres, int32_t yres,
                                   int32_t sync, int32_t colorLayout) {
    m_width = width;
    m_length = length;
    m_bpp = bpp;
    m_xres = xres;
    m_yres = yres;
    m_sync = sync;
    m_colorLayout = colorLayout;
    m_fileName = get_temp_file_name("pfs");
    if (!m_writing.open(m_fileName, GENERIC_WRITE, 0, OPEN_ALWAYS)) return isis::kBadArgument;
    return 0;
}

int32_t COriginalImageStore::append_lines(const uint8_t* lines, uint32_t bytes) {
    // Bytes go in at the current position, so the caller must append the lines from top to bottom.
    const int64_t written = m_writing.write(lines, bytes);
    if (written < 0) return LastErrorAsHresult();
    return written < bytes ? isis::kDiskFull : 0;
}

// Ends the pipe form; the name and layout stay, as reading needs them.
void COriginalImageStore::close_file() { m_writing.close(); }

IOrvImage* COriginalImageStore::make_image(int32_t lines) const {
    ImageInfo info;
    info.width = m_width;
    info.length = lines;
    info.sync = m_sync;
    info.xres = m_xres;
    info.yres = m_yres;
    info.bpp = m_bpp;
    info.color_layout = m_colorLayout;
    return create_image(info);
}

void COriginalImageStore::read_lines(CFile& file, IOrvImage* image) const {
    // The size comes from the image being filled, so the same code serves a full page and a single
    // band.
    const uint32_t bytes = PageBytes(image->get_sync(), image->get_length());
    uint8_t* data = image->get_data();
    uint32_t done = 0;
    // One read may bring less than asked. For 100 lines of 300 bytes, a first read of 20000 is
    // followed by a request for the other 10000.
    while (done < bytes) {
        const int64_t moved = file.read(data + done, bytes - done);
        // An error and the end of the file both end the loop; what is missing is dealt with below.
        if (moved <= 0) break;
        done += static_cast<uint32_t>(moved);
    }
    if (done < bytes) {
        LogError("error %s %d", kSourceName, __LINE__);
        // The buffer is not cleared when it is made: what was not read must
        // not hand out another page's pixels.
        memset(data + done, 0, bytes - done);
    }
}

int STDMETHODCALLTYPE COriginalImageStore::get_image(IOrvImage** out) {
    if (!out) return isis::kBadArgument;
    *out = nullptr;
    CFile file;
    if (!file.open(m_fileName, GENERIC_READ, 0, OPEN_ALWAYS)) return isis::kBadArgument;
    IOrvImage* image = make_image(m_length);
    if (!image) return isis::kOutOfMemory;
    // A short read does not fail the call: the caller still gets a full-sized image and 0.
    read_lines(file, image);
    *out = image;
    return 0;
}

int STDMETHODCALLTYPE COriginalImageStore::get_images(IOrvEnumImage** out) {
    if (!out) return isis::kBadArgument;
    *out = nullptr;
    CFile file;
    if (!file.open(m_fileName, GENERIC_READ, 0, OPEN_ALWAYS)) return isis::kBadArgument;
    CEnumImage* list = new (std::nothrow) CEnumImage;
    if (!list) return isis::kOutOfMemory;
    // All bands are read through one open file, whose position carries on from band to band, so
    // they must be filled in page order.
    for (int32_t lines : pixels::BandLengths(m_length, m_yres)) {
        IOrvImage* band = make_image(lines);
        if (!band) {
            // Gives up the unfinished list; the caller sees only the error and a null *out.
            list->Release();
            return isis::kOutOfMemory;
        }
        read_lines(file, band);
        if (FAILED(list->add(band))) {
            list->Release();
            return isis::kOutOfMemory;
        }
    }
    *out = list;
    return 0;
}

}  // namespace orv
