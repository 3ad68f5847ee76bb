// The first stage of a flatbed page's pipeline, on the SCAN thread: one
// front-side scan (blocks, the whole page, or blocks for out-of-process
// processing) and, with lamp removal, a back-side pass at 150 dpi, written to
// queue A as one page's messages. The simulation makes the same messages from
// a bitmap file without a device.
#pragma once

#include <unknwn.h>

#include <cstdint>

#include "ComRef.h"
#include "ImageInfo.h"
#include "OrvProcess.h"
#include "orv/OrvAlmanac.h"

namespace glassbed {

class CFlatbedScanner;

// What pre_scan takes from the scan information's merged side.
struct ScanGeometry {
    int32_t width = 0;       // pixels
    int32_t lines = 0;
    int32_t block_lines = 0;
    int32_t line_bytes = 0;
    int32_t xres = 0;
    int32_t yres = 0;
    int32_t bpp = 0;
};

// While set, the whole-page image cannot be made, as if memory had run out (for tests).
void SetPageImageAllocationFailing(bool failing);

class CScanProcess : public COrvProcess {
public:
    // The scan information gets a reference of the stage's own.
    CScanProcess(CMsgOrvQueue* output, CFlatbedScanner* flatbed, IUnknown* driver, orv::IOrvAlmanac* scanInformation);
    ~CScanProcess() override;

    // The stage's loop is its one run through the page.
    void run() override { execute(); }
    void execute();

    const ScanGeometry& geometry() const { return m_geometry; }
    // Page mode reads the page in blocks to a spool file for the
    // out-of-process host instead of into one image.
    void set_out_of_process(bool outOfProcess) { m_outOfProcess = outOfProcess; }

protected:
    void pre_scan();
    void scan();
    void scan_read();
    void scan_read_block();
    void scan_read_page();
    void scan_for_outprocess();
    void backscan();
    // The page's geometry with `lines` lines, line bytes left to the image kind.
    orv::ImageInfo image_info(int32_t lines) const;
    // A block image of `lines` lines of the page's geometry, or null.
    orv::IOrvImage* create_image_buffer(int32_t lines);
    // One image for the whole page; null, with what could not be had logged, when it cannot be made.
    orv::IOrvImage* create_page_image_buffer();
    // A block image read from the device (turned when `upsideDown`): 0 and
    // *out, or the error (-4500 without an image), logged, with nothing kept.
    int read_block(int32_t lines, bool upsideDown, orv::IOrvImage** out);
    orv::IOrvImage* create_150dpi_image_buffer(int32_t bpp);

    CFlatbedScanner* m_pflatbed;
    IUnknown* m_pDriver;
    ComRef<orv::IOrvAlmanac> m_psinfo;
    ScanGeometry m_geometry;
    bool m_outOfProcess = false;
};

class CScanProcessSimulation : public CScanProcess {
public:
    using CScanProcess::CScanProcess;
    void run() override { execute(); }
    void execute();

private:
    void pre_scan();
    void scan_read_inprocess();
    void backscan();
};

}  // namespace glassbed
