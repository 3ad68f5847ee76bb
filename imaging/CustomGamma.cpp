/*
 * Maps a page's samples through tone tables that the application supplies. At Init CCustomGamma
 * chooses a gray or a colour strategy, which copies its tables out of the scan information;
 * execute then changes the image in place and hands on the same object. Without a strategy the
 * image passes unchanged.
 */
#include "CustomGamma.h"

#include <cstring>
#include <new>

#include "ColourRules.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

pixels::Raster RasterOf(IOrvImage* image) {
    return {image->get_data(), image->get_width(), image->get_length(), image->get_sync()};
}

// 256 bytes of one of the window's tables; false when there is none.
bool CopyTable(IOrvAlmanac* info, int32_t key, uint8_t* table) {
    const uint8_t* text = info->get_string(ALMANAC_APP, key);
    if (!text) {
        LogError("get_string(%d) gave no gamma table", key);
        return false;
    }
    // Exactly 256 bytes are read, one entry for each byte value. A zero is an ordinary entry here
    // and does not end the table.
    memcpy(table, text, 256);
    return true;
}

}  // namespace

int CNormalCustomGammaGray::Init(IOrvAlmanac* info) {
    return CopyTable(info, AS_GAMMA_1387, m_table) ? 0 : isis::kBadArgument;
}

void CNormalCustomGammaGray::apply(IOrvImage* image) { colour::MapAllBytes(RasterOf(image), m_table); }

int CNormalCustomGammaColor::Init(IOrvAlmanac* info) {
    // The chain stops at the first table that is missing, so later ones are not asked for.
    const bool all = CopyTable(info, AS_GAMMA_1384, m_red) && CopyTable(info, AS_GAMMA_1385, m_green) &&
                     CopyTable(info, AS_GAMMA_1386, m_blue);
    return all ? 0 : isis::kBadArgument;
}

void CNormalCustomGammaColor::apply(IOrvImage* image) {
    colour::MapColourPixels(RasterOf(image), m_red, m_green, m_blue);
}

int CCustomGamma::Init(IOrvAlmanac* info) {
    CNormalCustomGamma* strategy = nullptr;
    // One sample per pixel takes the single table; other counts go to the colour strategy.
    if (info->get_spp(ALMANAC_APP) == 1)
        strategy = new (std::nothrow) CNormalCustomGammaGray;
    else
        strategy = new (std::nothrow) CNormalCustomGammaColor;
    // The old strategy goes even when the new one could not be made, which leaves null and turns
    // execute into a plain pass.
    delete m_strategy;
    m_strategy = strategy;
    if (!m_strategy) return isis::kOutOfMemory;
    return m_strategy->Init(info);
}

int CCustomGamma::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (in && m_strategy) m_strategy->apply(in);
    return 0;
}

}  // namespace orv
