/*
 * Builds ordered capability lists; the resolution list starts as a copy of the file list and
 * appends to it, so a change to the file presets reaches both.
 */
#include "OpenPresetList.h"

namespace orv::twain {

std::vector<Preset> FilePresets() {
    return {
        {ICAP_XFERMECH, TwainValue::Number(TWTY_UINT16, TWSX_FILE)},
        {ICAP_PIXELTYPE, TwainValue::Number(TWTY_UINT16, TWPT_RGB)},
        {ICAP_COMPRESSION, TwainValue::Number(TWTY_UINT16, TWCP_JPEG)},
        {ICAP_IMAGEFILEFORMAT, TwainValue::Number(TWTY_UINT16, TWFF_JFIF)},
    };
}

std::vector<Preset> Resolution200Presets() {
    std::vector<Preset> presets = FilePresets();
    // Whole part 200 and fraction 0, shared so that both axes get the same value.
    const TW_FIX32 dpi200{200, 0};
    presets.push_back({ICAP_XRESOLUTION, TwainValue::Fix32(dpi200)});
    presets.push_back({ICAP_YRESOLUTION, TwainValue::Fix32(dpi200)});
    presets.push_back({CCAP_ORV_DETECTPAGESIZE, TwainValue::Number(TWTY_INT32, 1)});
    return presets;
}

}  // namespace orv::twain
