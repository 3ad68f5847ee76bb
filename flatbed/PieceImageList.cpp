/*
 * Gathers one page's images and gives them back as a stream of bytes, from memory in
 * CPieceImageList or from a temporary file in CPieceImageListFor1200dpi. Both expect the same
 * order: add for the images, done once, then get_total_size and read_bytes until it yields 0, and
 * clear before the next page. The first image supplies the properties that stand for the whole
 * page. The spooled list deletes its file at the end of reading, on clear and on destruction.
 */
#include "PieceImageList.h"

#include <new>

#include <algorithm>
#include <cstring>

#include "GlassbedFolder.h"
#include "InfoLog.h"
#include "FlatbedSettings.h"
#include "orv/IsisErrors.h"

using orv::LogError;
namespace isis = orv::isis;

namespace glassbed {

namespace {

constexpr const char* kSourceName = "DriverProcess";
constexpr int kLineNothingLeft = 251;

BOOL SystemWrite(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return WriteFile(file, data, size, written, nullptr);
}
BOOL SystemRead(HANDLE file, void* data, DWORD size, DWORD* read) { return ReadFile(file, data, size, read, nullptr); }

constexpr SpoolFileCalls kSystemCalls{SystemWrite, SystemRead};
const SpoolFileCalls* g_calls = &kSystemCalls;

// Windows has two codes for a full disk, and either one must lead to the disk-full answer.
bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

std::string ErrorText(DWORD error) {
    char text[512] = {};
    // Inserts are ignored because no arguments are passed for the placeholders that some system
    // messages contain.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof(text), nullptr);
    if (n == 0) snprintf(text, sizeof(text), "error %lu", static_cast<unsigned long>(error));
    return text;
}

}  // namespace

// The table is kept by pointer, not copied, so it must outlive its use. It applies to all spooled
// lists at once, also to one in the middle of a page.
void SetSpoolFileCalls(const SpoolFileCalls* calls) { g_calls = calls ? calls : &kSystemCalls; }

// ---- in memory ----

CPieceImageList::~CPieceImageList() { clear(); }

int CPieceImageList::add(orv::IOrvImage* image) {
    if (image == nullptr) return 0;
    // The flag is kept apart from the list because read_bytes empties the list while the page's
    // properties must stay.
    if (m_images.empty() && !m_has_first) {
        m_props = CaptureProperties(image);
        m_has_first = true;
    }
    try {
        m_images.push_back(image);
    } catch (const std::bad_alloc&) {
        // The list takes the image over also when it cannot hold it.
        LogError("no memory for the page's list of images");
        image->Release();
        return isis::kOutOfMemory;
    }
    m_total_lines += image->get_length();
    return 0;
}

int CPieceImageList::done() {
    m_done = TRUE;
    // An empty page counts as single too. The mode is fixed here because read_bytes shortens the
    // list: a page of two images must not turn single halfway through.
    m_single = m_images.size() < 2;
    return 0;
}

void CPieceImageList::clear() {
    // Images already copied out have left the list, so none is released twice.
    for (orv::IOrvImage* image : m_images) image->Release();
    m_images.clear();
    m_has_first = false;
    m_props = PageProperties();
    m_total_lines = 0;
    m_single = false;
    m_reading = false;
    m_position = 0;
    m_end = 0;
    m_done = FALSE;
}

int32_t CPieceImageList::get_total_size() {
    if (!m_done) {
        LogError("programing miss!");
        return 0;
    }
    if (!m_has_first) return 0;
    // A stream size can stand for the page only when one image is the whole page. Otherwise all
    // lines are counted at the first image's line bytes.
    if (m_single && m_props.compressed != 0) return m_props.data_size;
    return DeliverableSize(static_cast<int64_t>(m_props.sync) * m_total_lines);
}

// A lone image is read up to m_end and stays in the list until clear; several images are joined
// without gaps and released one by one as they are used up. m_position carries the place in the
// front image from call to call.
void CPieceImageList::read_bytes(uint8_t* destination, int32_t* length) {
    const int32_t room = *length;
    if (m_single) {
        if (!m_reading) {
            m_reading = true;
            m_position = 0;
            // Fixed at the first read. A total of -1 leaves nothing to hand out.
            m_end = m_images.empty() ? 0 : get_total_size();
        }
        const int32_t left = m_end - m_position;
        if (left <= 0 || m_images.empty()) {
            *length = 0;
            LogError("error %s %d", kSourceName, kLineNothingLeft);
            return;
        }
        const uint8_t* data = m_images.front()->get_data();
        if (data == nullptr) {
            // Lines that cannot be had (a spooled band that cannot be read) end the page.
            *length = 0;
            return;
        }
        const int32_t n = std::min(room, left);
        std::memcpy(destination, data + m_position, n);
        m_position += n;
        *length = n;
        return;
    }
    // Images of 5000 and 6000 bytes with room for 8192: the first call gives 5000 + 3192 and
    // leaves m_position at 3192, the second gives the other 2808, the third 0.
    int32_t copied = 0;
    while (copied < room && !m_images.empty()) {
        orv::IOrvImage* image = m_images.front();
        const int32_t size = std::max(ImageByteCount(image), 0);
        const int32_t n = std::min(size - m_position, room - copied);
        const uint8_t* data = n > 0 ? image->get_data() : nullptr;
        // Bytes copied so far are still reported, and the image stays in front, so the next call
        // starts with it again.
        if (n > 0 && data == nullptr) break;  // lines that cannot be had end the page
        if (n > 0) std::memcpy(destination + copied, data + m_position, n);
        copied += std::max(n, 0);
        m_position += std::max(n, 0);
        // An image of 0 bytes passes this test at once and is dropped, so it cannot stall the
        // loop.
        if (m_position >= size) {
            // Copied out: the memory goes while the page is handed out.
            image->Release();
            m_images.pop_front();
            m_position = 0;
        }
    }
    *length = copied;
}

// ---- spooled ----

std::string SpoolFolder() {
    char folder[MAX_PATH] = {};
    if (PfsInt(kSmp272Key, 0) != 0) {
        GetPrivateProfileStringA("PFS", kSmp272TempPathKey, "", folder, sizeof(folder) - 1, PfsIniPath());
        std::string path = folder;
        if (!path.empty()) {
            if (path.back() != '\\') path += '\\';
            // The result is not looked at, since the call also fails when the folder is already
            // there. Only the last folder of the path is made.
            CreateDirectoryA(path.c_str(), nullptr);
            return path;
        }
    }
    const DWORD n = GetTempPathA(sizeof(folder), folder);
    // An answer of the buffer's size or more is the length needed, and the buffer then holds no
    // usable path.
    if (n == 0 || n >= sizeof(folder)) {
        LogError("OrvGetTempPath error %lu", static_cast<unsigned long>(GetLastError()));
        return std::string();
    }
    return folder;
}

CPieceImageListFor1200dpi::~CPieceImageListFor1200dpi() { clear(); }

int CPieceImageListFor1200dpi::file_error(DWORD error) {
    const std::string text = ErrorText(error);
    LogError("error %s, path:%s", text.c_str(), m_path.c_str());
    // Waits until the box is closed, so add and done can stand still here for the user.
    MessageBoxA(nullptr, text.c_str(), m_path.c_str(), MB_OK);
    if (IsDiskFull(error)) {
        LogError("error");
        return isis::kDiskFull;
    }
    return isis::kOutOfMemory;
}

int CPieceImageListFor1200dpi::add(orv::IOrvImage* image) {
    if (image == nullptr) return 0;
    try {
        return add_to_spool(image);
    } catch (const std::bad_alloc&) {
        LogError("no memory for the page's spool file");
        image->Release();
        return isis::kOutOfMemory;
    }
}

int CPieceImageListFor1200dpi::add_to_spool(orv::IOrvImage* image) {
    if (!m_has_first) {
        // Set before the file is tried: after a failed creation, later images do not try to make
        // another file, and they fail until clear.
        m_has_first = true;
        m_props = CaptureProperties(image);
        const std::string folder = SpoolFolder();
        char name[MAX_PATH] = {};
        // With 0 as the number, Windows picks a free name and creates the file, which CreateFileA
        // then opens again and empties. Without a name m_path stays empty, so CreateFileA fails
        // and the error is reported there.
        if (!folder.empty() && GetTempFileNameA(folder.c_str(), "big", 0, name) != 0) m_path = name;
        else LogError("OrvGetTempPath error %lu", static_cast<unsigned long>(GetLastError()));
        m_file = CreateFileA(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (m_file == INVALID_HANDLE_VALUE) {
            const int code = file_error(GetLastError());
            image->Release();
            return code;
        }
    }
    m_total_lines += image->get_length();
    const DWORD size = static_cast<DWORD>(image->get_sync()) * static_cast<DWORD>(image->get_length());
    DWORD written = 0;
    const BOOL ok = m_file != INVALID_HANDLE_VALUE && g_calls->write(m_file, image->get_data(), size, &written);
    // Taken before the image is released, because Release may change the thread's last error.
    const DWORD error = ok ? ERROR_DISK_FULL : GetLastError();  // a short write means the disk is full
    image->Release();
    // A page with lines missing must not count as whole.
    if (!ok || written != size) return file_error(error);
    return 0;
}

void CPieceImageListFor1200dpi::close_file() {
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    // Lets close_file run again without closing twice: done calls it, and so does clear.
    m_file = INVALID_HANDLE_VALUE;
}

int CPieceImageListFor1200dpi::done() {
    m_done = TRUE;
    close_file();
    if (m_path.empty()) return 0;  // no image came: nothing to read
    // The new handle starts at the beginning of the file, so reading needs no seek after the
    // writes.
    m_file = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_TEMPORARY,
                         nullptr);
    if (m_file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const int code = file_error(error);
        DeleteFileA(m_path.c_str());
        // The empty path keeps clear from deleting again and makes read_bytes answer 0.
        m_path.clear();
        return code;
    }
    return 0;
}

void CPieceImageListFor1200dpi::clear() {
    // The file is opened without delete sharing, so it has to be closed before it can be deleted.
    close_file();
    if (!m_path.empty()) DeleteFileA(m_path.c_str());
    m_path.clear();
    m_has_first = false;
    m_props = PageProperties();
    m_total_lines = 0;
    m_done = FALSE;
}

void CPieceImageListFor1200dpi::read_bytes(uint8_t* destination, int32_t* length) {
    if (m_path.empty() || m_file == INVALID_HANDLE_VALUE) {
        *length = 0;
        return;
    }
    DWORD read = 0;
    // The file pointer keeps the place between calls. A failed read counts as nothing read, so it
    // ends the page just as the end of the file does.
    if (!g_calls->read(m_file, destination, static_cast<DWORD>(*length), &read)) read = 0;
    *length = static_cast<int32_t>(read);
    // This also resets m_done and the properties, so both they and the total size must be asked
    // for before the end is reached. The room passed in must be above 0, since a read of 0 bytes
    // counts as the end too.
    if (read == 0) clear();
}

int32_t CPieceImageListFor1200dpi::get_total_size() {
    if (!m_done) {
        LogError("programing miss!");
        return 0;
    }
    if (m_file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    // A size that cannot be had is passed on as -1, so it is logged and answered like one that is
    // too large.
    if (!GetFileSizeEx(m_file, &size)) return DeliverableSize(-1);
    return DeliverableSize(size.QuadPart);
}

}  // namespace glassbed
