/*
 * Turns one flatbed page into a run of messages on the output queue. pre_scan() fills m_geometry,
 * from which the front-side images are sized, scan() sends the front side between image start and
 * image end, and backscan() adds the lamp-removal image between information start and information
 * end. The front side travels as blocks, as one image or as a spooled page. The steps return no
 * error codes: failures enter the queue through push_error(). Every scan_start() on the device is
 * paired with a scan_end(), even when the start failed.
 */
#include "ScanProcess.h"

#include <algorithm>

#include "BlockGeometry.h"
#include "FlatbedScanner.h"
#include "FlatbedSettings.h"
#include "GlassbedFolder.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "SimulationImage.h"
#include "SpooledPage.h"
#include "TagAccess.h"
#include "orv/HResultMap.h"
#include "orv/IsisErrors.h"

using orv::LogError;
using orv::LogInfo;
using orv::LogTrace;
namespace isis = orv::isis;

namespace glassbed {

namespace {

// Name and number printed with a failed block read, so that its log line can be told from other
// read errors.
constexpr const char* kSourceName = "ScanProcess";
constexpr int kLineBlockRead = 439;
// The end of a page waits this long at most for the button mutex.
constexpr DWORD kButtonMutexWaitMs = 10000;
constexpr int32_t kBackResolution = 150;
// Lines of one unit read up to 600 dpi (the [PFS] key "ReadLine"'s default).
constexpr int32_t kReadLines = 100;

// Looked at only by create_page_image_buffer(): while set, page mode takes its low-memory path
// through the spool file. Block images and the back image are still made.
bool g_pageImageFailing = false;

// The default is 1, so a missing key means reading upside down and only a stored 0 switches to
// forward reads.
bool UpsideDown() { return PfsInt(kEnableUpsideDownKey, 1) != 0; }

// Used for the log when the page image cannot be made; a depth other than 1, 8 or 24 gives an
// empty text rather than null, which keeps the "%s" valid.
const char* DepthName(int32_t bpp) {
    switch (bpp) {
    case 1: return "binary";
    case 8: return "gray";
    case 24: return "color";
    default: return "";
    }
}

}  // namespace

void SetPageImageAllocationFailing(bool failing) { g_pageImageFailing = failing; }

// The null input queue marks this as the head of the pipeline. The flatbed and driver are kept as
// plain pointers, so both must outlive the stage.
CScanProcess::CScanProcess(CMsgOrvQueue* output, CFlatbedScanner* flatbed, IUnknown* driver,
                           orv::IOrvAlmanac* scanInformation)
    : COrvProcess(nullptr, output),
      m_pflatbed(flatbed),
      m_pDriver(driver),
      m_psinfo(ComRef<orv::IOrvAlmanac>::share(scanInformation)) {}

CScanProcess::~CScanProcess() = default;

void CScanProcess::execute() {
    // Declared before cancelCheck and therefore destroyed after it: the cancel check is already
    // gone when the page's end waits for the button mutex. A timeout is only logged and puts no
    // error in the queue.
    struct MarkScanEnd {
        CFlatbedScanner* flatbed;
        // Also after an exception; bounded, so that a held mutex cannot stop the page's end.
        ~MarkScanEnd() {
            if (flatbed && !flatbed->take_button_mutex(kButtonMutexWaitMs)) LogError("m_button_mutex is busy");
        }
    } markScanEnd{m_pflatbed};
    // The application's cancel stops the unit's reads: the kit's scan thread
    // waits for this page and passes the cancel on only after it.
    struct CancelCheck {
        CFlatbedScanner* flatbed;
        // The check holds a plain driver pointer, so it must not stay in the scanner after the
        // page; the destructor also removes it when a step throws.
        ~CancelCheck() {
            if (flatbed) flatbed->set_cancel_check(nullptr);
        }
    } cancelCheck{m_pflatbed};
    if (m_pflatbed) {
        IUnknown* driver = m_pDriver;
        m_pflatbed->set_cancel_check([driver] { return KitCancelRequested(driver); });
    }
    LogTrace("CScanProcess::execute() start");
    push_batch_start();
    pre_scan();
    scan();
    LogTrace("CScanProcess::post_scan() start");
    // The information part is sent even when backscan() adds nothing, so each page that gets here
    // has the same closing messages. It follows the image part, which scan() has finished by now.
    push_information_start();
    backscan();
    push_information_end();
    LogTrace("CScanProcess::post_scan() end");
    push_batch_end();
    LogTrace("CScanProcess::execute() end");
}

// Has to run before any read, since the buffers and loops below take their sizes from m_geometry.
// Index 0 selects the front side; create_150dpi_image_buffer() asks for index 1.
void CScanProcess::pre_scan() {
    LogTrace("CScanProcess::pre_scan() start");
    ScanGeometry& g = m_geometry;
    g.width = m_psinfo->get_width(orv::ALMANAC_SCANNER, 0);
    g.lines = m_psinfo->get_length(orv::ALMANAC_SCANNER, 0);
    g.xres = m_psinfo->get_xres(orv::ALMANAC_SCANNER);
    g.yres = m_psinfo->get_yres(orv::ALMANAC_SCANNER);
    g.bpp = m_psinfo->get_bpp(orv::ALMANAC_SCANNER);
    g.line_bytes = ScanLineBytes(g.width, g.bpp);
    g.block_lines = BlockLines(g.lines, g.yres, true);
    LogTrace("CScanProcess::pre_scan() end");
}

void CScanProcess::scan() {
    LogTrace("CScanProcess::scan() start");
    int result = m_pflatbed->scan_start();
    if (result != 0) {
        LogError("m_pflatbed->scan_start() error %d", result);
        // The error takes the place of the whole image part: neither image start nor image end is
        // sent, and execute() goes on with the information part.
        push_error(result);
        // A started scan is always ended, also a failed start.
        m_pflatbed->scan_end();
        return;
    }
    push_image_start();
    scan_read();
    push_image_end();
    result = m_pflatbed->scan_end();
    // Only logged, because the images and the image end message are already in the queue.
    if (result != 0) LogError("m_pflatbed->scan_end() error %d", result);
    BUTTONINFO buttons{};
    m_pflatbed->get_button_info(&buttons);
    LogTrace("CScanProcess::scan() end");
}

void CScanProcess::scan_read() {
    LogTrace("CScanProcess::scan_read() start");
    // The same test as in CSingleStreamScanCtrl::create_core(), so that this stage and the
    // controller agree: 0 or less is page mode, 1 or more is block mode.
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_WINDOWS_NOT_READ) <= 0) {
        LogInfo("type:Page");
        scan_read_page();
    } else {
        LogInfo("type:Block");
        scan_read_block();
    }
    LogTrace("CScanProcess::scan_read() end");
}

orv::ImageInfo CScanProcess::image_info(int32_t lines) const {
    orv::ImageInfo info;
    info.width = m_geometry.width;
    info.length = lines;
    info.xres = m_geometry.xres;
    info.yres = m_geometry.yres;
    info.bpp = m_geometry.bpp;
    return info;
}

orv::IOrvImage* CScanProcess::create_image_buffer(int32_t lines) {
    orv::ImageInfo info = image_info(lines);
    // Block buffers get the line length worked out in pre_scan(), while the whole-page image
    // leaves it to create_image(). The spool path depends on this, as it compares the image's line
    // bytes with those of the spooled page.
    info.sync = m_geometry.line_bytes;
    return orv::create_image(info);
}

int CScanProcess::read_block(int32_t lines, bool upsideDown, orv::IOrvImage** out) {
    *out = create_image_buffer(lines);
    if (*out == nullptr) {
        LogError("create_image_buffer error %d", isis::kOutOfMemory);
        return isis::kOutOfMemory;
    }
    const int result = upsideDown ? m_pflatbed->backward_read(*out) : m_pflatbed->read(*out);
    if (result != 0) {
        LogError("read error %d %s %d", result, kSourceName, kLineBlockRead);
        (*out)->Release();
        *out = nullptr;
    }
    return result;
}

void CScanProcess::scan_read_block() {
    // A block of no lines would never end the page.
    const int32_t block = std::max(m_geometry.block_lines, 1);
    // A page of 250 lines in blocks of 100 is read as 100, 100 and 50 lines; remaining then drops
    // to -50 and the loop ends. Block mode reads forward whatever UpsideDown() says.
    for (int32_t remaining = m_geometry.lines; remaining > 0; remaining -= block) {
        orv::IOrvImage* image = nullptr;
        const int result = read_block(std::min(block, remaining), false, &image);
        if (result != 0) {
            // Blocks pushed before the failure stay in the queue; the error follows them and no
            // further block is read.
            push_error(result);
            return;
        }
        push_img(image);
    }
}

orv::IOrvImage* CScanProcess::create_page_image_buffer() {
    const ScanGeometry& g = m_geometry;
    orv::IOrvImage* image = g_pageImageFailing ? nullptr : orv::create_image(image_info(g.lines));
    if (image == nullptr) {
        LogError("can not alloc image buffer");
        LogError("%s", DepthName(g.bpp));
        LogError("width = %d, height = %d", g.width, g.lines);
        LogError("xdpi = %d, ydpi = %d", g.xres, g.yres);
    }
    return image;
}

void CScanProcess::scan_read_page() {
    // Either the stage's own flag or the global setting sends the page to the spool file, before
    // memory for a whole page is asked for.
    if (m_outOfProcess || AlwaysOutprocess()) {
        scan_for_outprocess();
        return;
    }
    orv::IOrvImage* image = create_page_image_buffer();
    if (image == nullptr) {
        LogError("create_image_buffer error %d", isis::kOutOfMemory);
        // Too little memory for the whole page is no error for the queue: the page is read again
        // in small pieces, which needs only one block in memory at a time.
        scan_for_outprocess();
        return;
    }
    const int result = UpsideDown() ? m_pflatbed->backward_read(image) : m_pflatbed->read(image);
    if (result != 0) {
        // The image has not been pushed, so this method still owns it and must release it; after
        // push_img() it would belong to the message.
        image->Release();
        push_error(result);
        return;
    }
    push_img(image);
}

void CScanProcess::scan_for_outprocess() {
    LogError("CScanProcess::scan_for_outprocess() start");
    // The blocks go to a spool file as they are read: a page that is
    // processed out of process is one this process does not hold whole.
    const ScanGeometry& g = m_geometry;
    orv::ImageInfo info = image_info(g.lines);
    // The spooled page must have the same line bytes as the images from create_image_buffer(), or
    // the check before write_lines() rejects them.
    info.sync = g.line_bytes;
    orv::CSpooledPage* page = nullptr;
    const HRESULT made = orv::CSpooledPage::create(info, &page);
    if (FAILED(made)) {
        LogError("spool error 0x%x", static_cast<unsigned>(made));
        push_error(orv::IsisErrorFromHresult(made, isis::kOutOfMemory));
        return;
    }
    const bool upsideDown = UpsideDown();
    // The block is the smaller of the device's block and the lines that fit in one band of the
    // spool, but at least one line, since a step of 0 would loop forever. The inner max keeps line
    // bytes of 0 from dividing by zero.
    int32_t block = std::max(std::min(g.block_lines, orv::CSpooledPage::kBandBytes / std::max(g.line_bytes, 1)), 1);
    // A block of 256 lines shrinks to 200, while one of 100 lines or fewer stays as it is.
    if (block > kReadLines) block -= block % kReadLines;  // whole reads of the unit
    int result = 0;
    for (int32_t done = 0; done < g.lines && result == 0; done += block) {
        const int32_t lines = std::min(block, g.lines - done);
        orv::IOrvImage* image = nullptr;
        result = read_block(lines, upsideDown, &image);
        if (result != 0) break;
        // A page read upside down comes bottom block first, each block turned.
        const int32_t first = upsideDown ? g.lines - done - lines : done;
        // write_lines() is told the number of lines but not their length, so an image with other
        // line bytes would put its lines at the wrong offsets; it is refused instead.
        const HRESULT written = image->get_sync() == page->sync()
                                    ? page->write_lines(first, image->get_data(), lines)
                                    : E_INVALIDARG;
        image->Release();
        if (FAILED(written)) {
            LogError("spool error 0x%x", static_cast<unsigned>(written));
            result = orv::IsisErrorFromHresult(written, isis::kOutOfMemory);
        }
    }
    // Read and write failures of the loop meet here. The partly filled page is dropped and the
    // error goes out before the image message.
    if (result != 0) {
        page->Release();
        page = nullptr;
        push_error(result);
    }
    // After a failure the message carries no list; the stage below adds its error.
    push_img(static_cast<orv::IOrvEnumImage*>(page));
    LogError("CScanProcess::scan_for_outprocess() end");
}

// The size comes from side 1 of the scan information, converted from its unit to pixels at 150
// dpi; the caller picks the depth and owns the image.
orv::IOrvImage* CScanProcess::create_150dpi_image_buffer(int32_t bpp) {
    LogTrace("CScanProcess::create_150dpi_image_buffer() start");
    const int32_t unit = m_psinfo->get_unit();
    orv::ImageInfo info;
    info.width = At150Dpi(m_psinfo->get_width(orv::ALMANAC_SCANNER, 1), unit);
    info.length = At150Dpi(m_psinfo->get_length(orv::ALMANAC_SCANNER, 1), unit);
    info.xres = info.yres = kBackResolution;
    info.bpp = bpp;
    orv::IOrvImage* image = orv::create_image(info);
    LogTrace("CScanProcess::create_150dpi_image_buffer() end");
    return image;
}

void CScanProcess::backscan() {
    LogTrace("CScanProcess::backscan() start");
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_REMOVE_LAMP) == 0) {
        LogTrace("not backscan");
        return;
    }
    // A second pass would move the unit again for a page nobody waits for any longer.
    if (m_pflatbed->stop_requested()) {
        LogTrace("not backscan: the page was stopped");
        return;
    }
    LogTrace("backscan start");
    // With the key at 0 or missing the back image is 24 bit whatever the page's depth; another
    // value makes it follow the front side, for example 8 bit for a gray page.
    const int32_t bpp = PfsInt(kBackScanModeKey, 0) != 0 ? m_geometry.bpp : 24;
    // Held in a ComRef so that the early returns below free it.
    ComRef<orv::IOrvImage> back(create_150dpi_image_buffer(bpp));
    if (!back) {
        push_error(isis::kOutOfMemory);
        return;
    }
    // Comes before the second scan_start(). No scan is open yet, so a failure here returns without
    // scan_end().
    int result = m_pflatbed->tell_scanner();
    if (result != 0) {
        LogError("m_pflatbed->tell_scanner() error %d", result);
        push_error(result);
        return;
    }
    result = m_pflatbed->scan_start();
    if (result != 0) {
        LogError("m_pflatbed->scan_start() error %d", result);
        m_pflatbed->scan_end();
        push_error(result);
        return;
    }
    result = m_pflatbed->read(back.get());
    // Does not return yet: the scan has been started and must be ended first.
    if (result != 0) {
        LogError("m_pflatbed->read(back.GetPointer()) error %d", result);
        push_error(result);
    }
    result = m_pflatbed->scan_end();
    if (result != 0) {
        LogError("m_pflatbed->scan_end() error %d", result);
        push_error(result);
        return;
    }
    // release() gives the reference to the message; otherwise back would free the image at the end
    // of this method.
    push_ptr(kPointerBackImage, back.release());
    LogTrace("backscan end");
    LogTrace("CScanProcess::backscan() end");
}

// ---- simulation ----

void CScanProcessSimulation::execute() {
    // execute(), pre_scan() and backscan() are not virtual: they hide the base's methods, and the
    // overridden run() is what leads here. No device is touched, so there is no cancel check and
    // no wait for the button mutex.
    LogTrace("CScanProcessSimulation::execute() start");
    push_batch_start();
    pre_scan();
    LogTrace("CScanProcessSimulation::scan() start");
    LogTrace("CScanProcessSimulation::scan_read() start");
    push_image_start();
    scan_read_inprocess();
    push_image_end();
    LogTrace("CScanProcessSimulation::scan_read() end");
    LogTrace("CScanProcessSimulation::scan() end");
    push_information_start();
    backscan();
    push_information_end();
    push_batch_end();
    LogTrace("CScanProcessSimulation::execute() end");
}

// Keeps the base's geometry but works out the block lines again with false as the last argument,
// where the device stage passes true.
void CScanProcessSimulation::pre_scan() {
    CScanProcess::pre_scan();
    m_geometry.block_lines = BlockLines(m_geometry.lines, m_geometry.yres, false);
}

void CScanProcessSimulation::scan_read_inprocess() {
    // The rest of the page in one image: the page always comes whole.
    for (int32_t remaining = m_geometry.lines; remaining > 0;) {
        orv::IOrvImage* image = MakeSimulationImage(image_info(remaining), SimulationBitmapPath(m_geometry.bpp));
        if (image == nullptr) {
            LogError("create_image_buffer error %d", isis::kOutOfMemory);
            push_error(isis::kOutOfMemory);
            return;
        }
        // The length must be read before push_img(), because the image belongs to the queue
        // afterwards and the next stage may already have released it.
        remaining -= image->get_length();
        push_img(image);
    }
}

// Asks for the lamp setting like the device's back pass, but the image is 24 bit in every case
// because the back scan mode key is not consulted here.
void CScanProcessSimulation::backscan() {
    if (m_psinfo->get_value(orv::ALMANAC_APP, orv::AV_REMOVE_LAMP) == 0) {
        LogTrace("not backscan");
        return;
    }
    LogTrace("backscan start");
    orv::IOrvImage* back = create_150dpi_image_buffer(24);
    if (back == nullptr) {
        LogError("create_150dpi_image_buffer(&back) error %d", isis::kOutOfMemory);
        push_error(isis::kOutOfMemory);
        return;
    }
    push_ptr(kPointerBackImage, back);
    LogTrace("backscan end");
}

}  // namespace glassbed
