// JPEG in band mode: the bands of a page are collected and, at the end of
// the page, written into a temporary file ("jg") that the JPEG tool siskin
// turns into the page's JPEG stream.
#pragma once

#include <deque>
#include <string>

#include "OrvIPModule.h"

namespace orv {

class CJpegCompressionBlock final : public COrvIPModule {
public:
    CJpegCompressionBlock() : COrvIPModule("CJpegCompressionBlock") {}
    ~CJpegCompressionBlock() override { release_bands(); }

    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    // Takes every band over; no output.
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
    // The first call of a page hands out the page's JPEG; later ones pass on.
    int execute_end(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    int collect(IOrvImage*& in);
    int write_page(const std::string& fileName);
    void release_bands();

    IOrvAlmanac* m_info = nullptr;
    std::deque<IOrvImage*> m_bands;  // in the order they go into the file
    bool m_reverse = false;
    bool m_done = false;
    int32_t m_totalLines = 0;
    // Of the last band collected.
    int32_t m_width = 0;
    int32_t m_sync = 0;
    int32_t m_xres = 0;
    int32_t m_yres = 0;
    int32_t m_bpp = 0;
    int32_t m_spp = 0;
    int32_t m_bps = 0;
};

}  // namespace orv
