// The original image store: the unprocessed page kept in a temporary file,
// left at information store key 1, read back as one image or as bands (the
// flatbed scan control makes the further windows of a multi-window scan from it).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "orv/Abi.h"
#include "orv/OrvImage.h"

namespace orv {

// {8F3C2A61-5D7E-4B19-A0C4-6E2B9D18F7A3}
inline constexpr IID IID_IOriginalImageStore = {
    0x8F3C2A61, 0x5D7E, 0x4B19, {0xA0, 0xC4, 0x6E, 0x2B, 0x9D, 0x18, 0xF7, 0xA3}};
// {8F3C2A62-5D7E-4B19-A0C4-6E2B9D18F7A3}
inline constexpr IID IID_IOriginalImageStore2 = {
    0x8F3C2A62, 0x5D7E, 0x4B19, {0xA0, 0xC4, 0x6E, 0x2B, 0x9D, 0x18, 0xF7, 0xA3}};

struct IOriginalImageStore : IUnknown {
    // slot 3: the whole page as one new image (one reference); 0, -4433 when
    // the file cannot be opened (also while another reader has it), -4500
    ORV_METHOD(int) get_image(IOrvImage** out) = 0;
};

struct IOriginalImageStore2 : IUnknown {
    // slot 3: the page as bands of 100 mm of paper, in a new list; codes as get_image
    ORV_METHOD(int) get_images(IOrvEnumImage** out) = 0;
};

}  // namespace orv
