#include "JpegPage.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

namespace orv::twainbridge {

namespace {

constexpr double kCentimetresPerInch = 2.54;

// libjpeg ends the process on a fatal error unless error_exit does not
// return: it jumps back into Run, with the library's text kept.
struct Trap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    JpegResult result;
    char text[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpBack(j_common_ptr info, JpegResult result) {
    Trap* trap = reinterpret_cast<Trap*>(info->err);
    trap->result = result;
    (*info->err->format_message)(info, trap->text);
    std::longjmp(trap->jump, 1);
}

[[noreturn]] void Fatal(j_common_ptr info) {
    JumpBack(info, info->err->msg_code == JERR_OUT_OF_MEMORY ? JpegResult::kNoMemory : JpegResult::kBadData);
}

// The warnings that mean image data is missing or was skipped: the library
// would go on and fill the page's rest with gray.
void Warn(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        JumpBack(info, JpegResult::kBadData);
    default:
        ++info->err->num_warnings;
    }
}

uint32_t DotsPerInch(const jpeg_decompress_struct& info, UINT16 density) {
    if (info.density_unit == 1) return density;
    if (info.density_unit == 2) return static_cast<uint32_t>(density * kCentimetresPerInch + 0.5);
    return 0;
}

void TakeHeader(const jpeg_decompress_struct& info, RowImage* image) {
    image->width = info.image_width;
    image->length = info.image_height;
    image->bitsPerPixel = info.num_components == 1 ? 8 : 24;
    image->xdpi = DotsPerInch(info, info.X_density);
    image->ydpi = DotsPerInch(info, info.Y_density);
}

// The header, and with rows the whole stream. Only plain objects live in this
// frame, so a jump back skips no destructor.
JpegResult Run(const uint8_t* data, size_t size, size_t maxBytes, RowImage* image, std::vector<uint8_t>* rows,
               std::string* error) {
    jpeg_decompress_struct info{};
    Trap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = Fatal;
    trap.manager.emit_message = Warn;
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        if (error) *error = trap.text;
        return trap.result;
    }
    jpeg_create_decompress(&info);
    // Whole-image buffers (a progressive stream's coefficients, two bytes a
    // sample) stay within twice the rows' bound; past it the library fails.
    constexpr size_t kLongMax = static_cast<size_t>(LONG_MAX), kSlack = size_t{1} << 20;
    info.mem->max_memory_to_use = static_cast<long>(maxBytes > (kLongMax - kSlack) / 2 ? kLongMax : maxBytes * 2 + kSlack);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    TakeHeader(info, image);
    if (!rows) {
        jpeg_destroy_decompress(&info);
        return JpegResult::kOk;
    }
    const size_t components = info.num_components == 1 ? 1 : 3;
    const uint64_t rowBytes = uint64_t{info.image_width} * components;
    if (rowBytes * info.image_height > maxBytes) {
        jpeg_destroy_decompress(&info);
        if (error) *error = "the page's rows would pass the bound";
        return JpegResult::kTooLarge;
    }
    info.out_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    try {
        rows->assign(static_cast<size_t>(rowBytes) * info.image_height, 0);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        if (error) *error = "no memory for the page's rows";
        return JpegResult::kNoMemory;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows->data() + static_cast<size_t>(rowBytes) * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return JpegResult::kOk;
}

}  // namespace

bool ReadJpegHeader(const uint8_t* data, size_t size, RowImage* image) {
    RowImage read;
    if (Run(data, size, 0, &read, nullptr, nullptr) != JpegResult::kOk) return false;
    *image = read;
    return true;
}

JpegResult DecodeJpeg(const uint8_t* data, size_t size, size_t maxBytes, RowImage* image, std::vector<uint8_t>* rows,
                      std::string* error) {
    RowImage read;
    const JpegResult result = Run(data, size, maxBytes, &read, rows, error);
    if (result == JpegResult::kOk) *image = read;
    else rows->clear();
    return result;
}

}  // namespace orv::twainbridge
