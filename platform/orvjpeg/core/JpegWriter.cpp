#include "JpegWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "orv/OrvJpegApi.h"

namespace orv::jpegcore {

using namespace orv::jpeg;

namespace {

constexpr int kRowsPerCall = 16;               // one 4:2:0 block row of lines per write
constexpr size_t kFirstBufferBytes = 1 << 16;  // grows by doubling
constexpr int32_t kMaxDensity = 65535;         // JFIF keeps the density in 16 bits

// libjpeg ends the process on a fatal error unless error_exit does not return:
// it jumps back into EncodeLines instead.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void NoMessage(j_common_ptr) {}

// A destination that writes into a JpegStream, which owns the buffer at every
// moment, so that a jump out of the library leaks nothing.
struct StreamDestination {
    jpeg_destination_mgr manager;
    JpegStream* stream;
};

StreamDestination* DestinationOf(j_compress_ptr info) { return reinterpret_cast<StreamDestination*>(info->dest); }

void StartStream(j_compress_ptr info) {
    JpegStream& stream = *DestinationOf(info)->stream;
    if (!stream.Reserve(kFirstBufferBytes)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    info->dest->next_output_byte = stream.buffer();
    info->dest->free_in_buffer = stream.capacity();
}

boolean GrowStream(j_compress_ptr info) {
    JpegStream& stream = *DestinationOf(info)->stream;
    const size_t used = stream.capacity();  // the library empties only a full buffer
    if (!stream.Reserve(used * 2)) ERREXIT1(info, JERR_OUT_OF_MEMORY, 2);
    info->dest->next_output_byte = stream.buffer() + used;
    info->dest->free_in_buffer = stream.capacity() - used;
    return TRUE;
}

void EndStream(j_compress_ptr info) {
    JpegStream& stream = *DestinationOf(info)->stream;
    stream.SetSize(stream.capacity() - info->dest->free_in_buffer);
}

void SetUp(jpeg_compress_struct& info, const JpegLines& lines, int32_t dpi, int32_t quality) {
    info.image_width = static_cast<JDIMENSION>(lines.width);
    info.image_height = static_cast<JDIMENSION>(lines.length);
    const bool colour = lines.colour == kColourBgr;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_EXT_BGR : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, ClampQuality(quality), TRUE);
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = FALSE;  // baseline with the standard Huffman tables
    if (colour) {
        // 4:2:0: luminance at full size, both chrominance planes halved each way.
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 2;
        for (int c = 1; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    info.write_JFIF_header = TRUE;
    if (dpi >= 1 && dpi <= kMaxDensity) {
        info.density_unit = 1;  // dots per inch
        info.X_density = info.Y_density = static_cast<UINT16>(dpi);
    } else {
        // No density to tell: square pixels.
        info.density_unit = 0;
        info.X_density = info.Y_density = 1;
    }
}

// Makes the file under path empty (a failure to do so changes nothing).
void LeaveEmpty(const char* path) {
    if (std::FILE* file = std::fopen(path, "wb")) std::fclose(file);
}


}  // namespace

JpegStream::~JpegStream() { std::free(m_bytes); }

bool JpegStream::Reserve(size_t bytes) {
    if (bytes <= m_capacity) return true;
    void* grown = std::realloc(m_bytes, bytes);
    if (grown == nullptr) return false;
    m_bytes = static_cast<uint8_t*>(grown);
    m_capacity = bytes;
    return true;
}

void JpegStream::Clear() {
    std::free(m_bytes);
    m_bytes = nullptr;
    m_capacity = 0;
    m_size = 0;
}

int32_t CheckLines(const JpegLines& lines) {
    if (lines.data == nullptr) return kErrNullData;
    if (lines.width < 1 || lines.width > kMaxSide) return kErrWidth;
    if (lines.length < 1 || lines.length > kMaxSide) return kErrLength;
    if (lines.colour != kGray && lines.colour != kColourBgr) return kErrColour;
    const int64_t lineBytes = int64_t{lines.width} * (lines.colour == kColourBgr ? 3 : 1);
    if (lines.sync < lineBytes) return kErrSync;
    return kOk;
}

int32_t ClampQuality(int32_t quality) { return std::clamp(quality, kMinQuality, kMaxQuality); }

namespace {

// Encodes the lines into the destination. Only plain objects live in this
// frame: a jump back skips no destructor; the caller releases what the
// destination holds when the answer is not kOk.
int32_t Encode(const JpegLines& lines, int32_t dpi, int32_t quality, jpeg_destination_mgr* destination) {
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = JumpBack;
    trap.manager.output_message = NoMessage;
    if (setjmp(trap.jump) != 0) {
        const int code = trap.manager.msg_code;
        jpeg_destroy_compress(&info);
        return code == JERR_OUT_OF_MEMORY ? kErrNoMemory : code == JERR_FILE_WRITE ? kErrFile : kErrEncoder;
    }
    jpeg_create_compress(&info);
    info.dest = destination;
    SetUp(info, lines, dpi, quality);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[kRowsPerCall];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION first = info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerCall, info.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            // The library only reads the rows it is handed.
            rows[i] = const_cast<JSAMPROW>(lines.data + static_cast<size_t>(first + i) * static_cast<size_t>(lines.sync));
        }
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return kOk;
}

// A destination that writes the file as the library fills a buffer of
// kFileBufferBytes: the page's stream is never held whole.
constexpr size_t kFileBufferBytes = 1 << 16;

struct FileDestination {
    jpeg_destination_mgr manager;
    std::FILE* file;
    uint8_t* buffer;
};

FileDestination* FileDestinationOf(j_compress_ptr info) { return reinterpret_cast<FileDestination*>(info->dest); }

void StartFile(j_compress_ptr info) {
    FileDestination& d = *FileDestinationOf(info);
    info->dest->next_output_byte = d.buffer;
    info->dest->free_in_buffer = kFileBufferBytes;
}

boolean EmptyFileBuffer(j_compress_ptr info) {
    FileDestination& d = *FileDestinationOf(info);
    if (std::fwrite(d.buffer, 1, kFileBufferBytes, d.file) != kFileBufferBytes) ERREXIT(info, JERR_FILE_WRITE);
    info->dest->next_output_byte = d.buffer;
    info->dest->free_in_buffer = kFileBufferBytes;
    return TRUE;
}

void EndFile(j_compress_ptr info) {
    FileDestination& d = *FileDestinationOf(info);
    const size_t used = kFileBufferBytes - info->dest->free_in_buffer;
    if (used > 0 && std::fwrite(d.buffer, 1, used, d.file) != used) ERREXIT(info, JERR_FILE_WRITE);
}

}  // namespace

int32_t EncodeLines(const JpegLines& lines, int32_t dpi, int32_t quality, JpegStream& out) {
    StreamDestination destination{};
    destination.manager.init_destination = StartStream;
    destination.manager.empty_output_buffer = GrowStream;
    destination.manager.term_destination = EndStream;
    destination.stream = &out;
    const int32_t result = Encode(lines, dpi, quality, &destination.manager);
    if (result != kOk) out.Clear();
    return result;
}

int32_t SaveJpeg(const char* path, const uint8_t* data, int32_t width, int32_t length, int32_t dpi, int32_t colour,
                 int32_t sync, int32_t quality) {
    if (path == nullptr) return kErrNullPath;
    const JpegLines lines{data, width, length, sync, colour};
    int32_t result = CheckLines(lines);
    if (result == kOk) {
        // The stream goes to the file as it is made; a failure on the way leaves the file empty below.
        uint8_t* buffer = static_cast<uint8_t*>(std::malloc(kFileBufferBytes));
        std::FILE* file = buffer != nullptr ? std::fopen(path, "wb") : nullptr;
        if (buffer == nullptr) {
            result = kErrNoMemory;
        } else if (file == nullptr) {
            result = kErrFile;
        } else {
            FileDestination destination{};
            destination.manager.init_destination = StartFile;
            destination.manager.empty_output_buffer = EmptyFileBuffer;
            destination.manager.term_destination = EndFile;
            destination.file = file;
            destination.buffer = buffer;
            result = Encode(lines, dpi, quality, &destination.manager);
            if (std::fclose(file) != 0 && result == kOk) result = kErrFile;
        }
        std::free(buffer);
    }
    if (result != kOk) LeaveEmpty(path);
    return result;
}

}  // namespace orv::jpegcore
