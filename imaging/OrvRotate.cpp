/*
 * Turns a page by quarter or half turns. execute gets the turn from choose_turn, which prefers the
 * direction in the store to the fixed setting. A half turn works in the page's own buffer; a
 * quarter turn needs a second image, and only when that cannot be made does rotate_outprocess pass
 * the pixels to tumbler.exe through a temporary file. That path overwrites the input's buffer and
 * returns a view on it, so the input has to live as long as the view.
 */
#include "OrvRotate.h"

#include <new>
#include <string>
#include <vector>

#include "ImageFactory.h"
#include "InfoLog.h"
#include "PageTurns.h"
#include "TempFiles.h"
#include "ToolFile.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kTurnTool = "tumbler.exe";
constexpr int32_t kNoTurn = 0, kQuarter = 1, kHalf = 2, kThreeQuarters = 3;

TurnImageMaker g_turnImageMaker = create_image;

// Makes the target with width and length exchanged: 100 x 50 becomes 50 x 100. *out is written
// only on success, so the caller's value survives a failed allocation.
int QuarterTurn(IOrvImage* in, IOrvImage** out, bool clockwise) {
    ImageInfo info;
    info.width = in->get_length();
    info.length = in->get_width();
    info.xres = in->get_xres();
    info.yres = in->get_yres();
    info.bpp = in->get_bpp();
    CImg* turned = g_turnImageMaker(info);
    if (!turned) return isis::kOutOfMemory;
    // The 0 is the number of source lines already placed: here the page comes as one piece, while
    // COrvRotateBlock passes its running count.
    pixels::TurnQuarterInto({in->get_data(), in->get_width(), in->get_length(), in->get_sync()}, turned->raster(), 0,
                            in->get_bpp(), clockwise);
    *out = turned;
    return 0;
}

// The temporary file of tumbler.exe: angle, image header (the horizontal
// resolution in both resolution fields), then the lines.
int32_t write_tmp_file_for_rotate(const std::string& fileName, IOrvImage* in, int32_t angle) {
    CFile file;
    if (!file.open(fileName, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS)) return LastErrorAsHresult();
    toolfile::Header header;
    header.width = in->get_width();
    header.length = in->get_length();
    header.sync = in->get_sync();
    header.xres = in->get_xres();
    header.yres = in->get_xres();
    header.bpp = in->get_bpp();
    uint8_t prefix[toolfile::kJpegPrefixBytes];
    toolfile::WriteTurnPrefix(angle, header, prefix);
    if (int32_t hr = WriteAll(file, prefix, sizeof(prefix)); hr != 0) return hr;
    uint32_t bytes = 0;
    if (!pixels::ImageBytes(header.sync, header.length, &bytes)) return isis::kOutOfMemory;
    return WriteAll(file, in->get_data(), bytes);
}

// sync x length bytes from the start of the file into the buffer.
bool ReadTurnedLines(const std::string& fileName, uint8_t* buffer, uint32_t bytes) {
    CFile file;
    if (!file.open(fileName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)) return false;
    return file.read(buffer, bytes) == static_cast<int64_t>(bytes);
}

}  // namespace

void SetTurnImageMaker(TurnImageMaker maker) { g_turnImageMaker = maker ? maker : create_image; }

int Rotate90(IOrvImage* in, IOrvImage** out) { return QuarterTurn(in, out, true); }

int Rotate270(IOrvImage* in, IOrvImage** out) { return QuarterTurn(in, out, false); }

int Rotate180(IOrvImage* in) {
    std::vector<uint8_t> line;
    try {
        // The scratch line is allocated before any pixel moves, so a failure here leaves the image
        // as it was.
        line.resize(static_cast<size_t>(in->get_sync()));
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    }
    pixels::TurnHalfInPlace({in->get_data(), in->get_width(), in->get_length(), in->get_sync()}, in->get_bpp(),
                            line.data());
    return 0;
}

int COrvRotate::rotate_outprocess(IOrvImage* in, IOrvImage** out, int32_t angle, IOrvInformationStore* store) {
    LogTrace("rotate_outprocess start");
    // The result is described below with length x spp bytes per line, which does not fit 1-bit
    // pixels, so they get the code of a failed allocation.
    if (in->get_bpp() == 1) return isis::kOutOfMemory;
    const std::string fileName = get_temp_file_name("rt");
    if (int32_t hr = write_tmp_file_for_rotate(fileName, in, angle); hr != 0) {
        LogError("write_tmp_file_for_rotate error 0x%x", static_cast<unsigned>(hr));
        DeleteTempFile(fileName);
        return isis::kOutOfMemory;
    }
    DWORD exitCode = 0;
    if (!RunTool(kTurnTool, fileName, &exitCode, store)) {
        const int failure = ToolRunFailure(isis::kOutOfMemory);
        DeleteTempFile(fileName);
        return failure;
    }
    if (exitCode != 0) {
        LogError("tumbler error %d", static_cast<int>(exitCode));
        DeleteTempFile(fileName);
        return static_cast<int>(exitCode);
    }
    uint32_t bytes = 0;
    // The byte count is the input's own sync x length, so the read stays within the buffer it
    // overwrites. After a short read the step fails, and the input's pixels may already be partly
    // replaced.
    const bool read = pixels::ImageBytes(in->get_sync(), in->get_length(), &bytes) &&
                      ReadTurnedLines(fileName, in->get_data(), bytes);
    DeleteTempFile(fileName);
    if (!read) return isis::kOutOfMemory;

    ImageInfo info;
    info.data = in->get_data();
    info.width = in->get_length();
    info.length = in->get_width();
    // A 24-bit input of 100 x 50 gives a view 50 wide and 100 long, with 50 * 3 = 150 bytes per
    // line.
    info.sync = in->get_length() * in->get_spp();
    info.xres = in->get_xres();
    info.yres = in->get_yres();
    info.bpp = in->get_bpp();
    // The view holds the input: the pipeline releases the input after this
    // step, and the turned lines live in the input's buffer.
    CImg* view = create_image_holding(in, info);
    if (!view) return isis::kOutOfMemory;
    LogTrace("rotate_outprocess out");
    *out = view;
    return 0;
}

int32_t COrvRotate::setting_turn() {
    const int32_t setting = m_info ? m_info->get_value(ALMANAC_APP, AV_ORIENTATION) : 0;
    // A setting outside 0 to 3 counts as no turn.
    return setting >= kNoTurn && setting <= kThreeQuarters ? setting : kNoTurn;
}

// Falls back to the setting only when the store has no usable entry. A stored direction of 0 is an
// answer too: the page is not turned, whatever the setting says.
int32_t COrvRotate::choose_turn(IOrvInformationStore* store) {
    if (!store) {
        LogTrace("pval is NULL. this is not error");
        return setting_turn();
    }
    IUnknown* entry = nullptr;
    if (int hr = store->get_information(INFO_ORIENTATION, &entry); hr != 0 || !entry) {
        LogError("store->get_information() error %d", hr);
        return setting_turn();
    }
    IOrvLongData* value = nullptr;
    const HRESULT query = entry->QueryInterface(IID_IOrvLongData, reinterpret_cast<void**>(&value));
    entry->Release();
    if (FAILED(query) || !value) {
        LogError("pUnknown->QueryInterface(IID_IOrvImage, (void **)&img) error 0x%x", static_cast<unsigned>(query));
        return setting_turn();
    }
    const int32_t direction = value->get_long();
    value->Release();
    // The content is turned `direction` clockwise: turn it back.
    switch (direction) {
    // Content turned 90 clockwise comes upright with another 270 clockwise, so 90 leads to
    // kThreeQuarters and Rotate270; 270 leads to kQuarter in the same way.
    case 90: return kThreeQuarters;
    case 180: return kHalf;
    case 270: return kQuarter;
    default: return kNoTurn;
    }
}

int COrvRotate::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvRotate::execute() start");
    *out = in;
    int result = 0;
    if (in) {
        switch (choose_turn(store)) {
        case kQuarter:
            // Rotate90 leaves *out alone when it fails, so its code is dropped and the tool's
            // result counts instead. If the tool fails too, *out is still the input.
            if (Rotate90(in, out) != 0) result = rotate_outprocess(in, out, 90, store);
            break;
        case kHalf: result = Rotate180(in); break;
        case kThreeQuarters:
            if (Rotate270(in, out) != 0) result = rotate_outprocess(in, out, 270, store);
            break;
        default: break;
        }
    }
    LogTrace("COrvRotate::execute() end");
    return result;
}

}  // namespace orv
