// The rotation step: turns the page by the direction found by the orientation
// step (store key 3) or by the fixed rotation setting (key 17). Quarter turns
// are made in process into a new image; when that image cannot be had, by
// tumbler.exe on a temporary file, back into the page's own buffer.
#pragma once

#include <cstdint>

#include "ImageInfo.h"
#include "Img.h"
#include "OrvIPModule.h"

namespace orv {

// The turns of the rotation steps. Rotate90 and Rotate270 make a new image
// (width and length exchanged, packed lines, the same depth and resolutions)
// with source pixel (x, y) at (length - 1 - y, x), or at (y, width - 1 - x):
// 0, or -4500 when it cannot be allocated. Rotate180 turns the image in place.
int Rotate90(IOrvImage* in, IOrvImage** out);
int Rotate270(IOrvImage* in, IOrvImage** out);
int Rotate180(IOrvImage* in);

// How the turned images are allocated; tests put in one that fails, to send
// the quarter turns to tumbler.exe.
using TurnImageMaker = CImg* (*)(const ImageInfo& info);
void SetTurnImageMaker(TurnImageMaker maker);  // null: create_image again

class COrvRotate final : public COrvIPModule {
public:
    COrvRotate() : COrvIPModule("COrvRotate") {}

    int Init(IOrvAlmanac* info) override {
        m_info = info;
        return 0;
    }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    // The quarter turn by tumbler.exe (angle 90 or 270): the output is a view
    // over the input's own buffer that holds a reference to the input. 0;
    // -4526 when tumbler is ended at the application's cancel lent to the
    // page's store; tumbler's exit code; or -4500 (also when it cannot be
    // started or does not end in time).
    static int rotate_outprocess(IOrvImage* in, IOrvImage** out, int32_t angle, IOrvInformationStore* store = nullptr);

private:
    // 0 none, 1 a quarter clockwise, 2 a half, 3 a quarter counter-clockwise.
    int32_t choose_turn(IOrvInformationStore* store);
    int32_t setting_turn();

    IOrvAlmanac* m_info = nullptr;
};

}  // namespace orv
