// Runs one detection on a test page through the two entries (the core's
// functions or the DLL's exports) and copies out what was found.
#pragma once

#include <string>
#include <vector>

#include "TestPages.h"
#include "orv/OrvBarApi.h"

namespace orvbartest {

struct Found {
    int type;
    std::string text;
    int left, top, right, bottom;  // 1/300 inch
};

struct Ask {
    int direction = orv::bar::kDirectionUpright;
    std::vector<orv::bar::TypeEntry> types = {{1, 0, 0}, {3, 0, 0}, {12, 0, 0}, {13, 0, 0}, {18, 0, 0}, {21, 0, 0}};
    int maximum = 10;
    bool area = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // 1/300 inch
};

// The image descriptor of a packed page.
inline orv::IPImageDesc Descriptor(const Page& page, std::vector<uint8_t>& packed) {
    packed = page.Packed();
    orv::IPImageDesc d{};
    d.size = 52;
    d.data = packed.data();
    d.width = page.Width();
    d.length = page.Length();
    d.sync = page.Sync();
    d.data_size = page.Sync() * page.Length();
    d.bps = 1;
    d.spp = 1;
    d.xres = page.Dpi();
    d.yres = page.Dpi();
    return d;
}

inline orv::bar::DetectParams Params(orv::IPImageDesc* image, Ask& ask) {
    orv::bar::DetectParams p{};
    p.size = 48;
    p.image = image;
    p.flags = ask.area ? 3 : 1;
    p.maximum = ask.maximum;
    p.type_count = static_cast<int32_t>(ask.types.size());
    p.types = ask.types.data();
    p.left = ask.left;
    p.top = ask.top;
    p.right = ask.right;
    p.bottom = ask.bottom;
    p.direction = ask.direction;
    return p;
}

// Detect and release; `rc` gets the detection's result.
template <typename DetectFn, typename ReleaseFn>
std::vector<Found> Detect(DetectFn detect, ReleaseFn release, const Page& page, Ask ask, int* rc = nullptr) {
    std::vector<uint8_t> packed;
    orv::IPImageDesc image = Descriptor(page, packed);
    orv::bar::DetectParams params = Params(&image, ask);
    orv::bar::DetectResult result{12, 0, nullptr};
    const int code = detect(&params, &result);
    if (rc) *rc = code;
    std::vector<Found> found;
    for (int i = 0; i < result.count; ++i) {
        const orv::bar::FoundEntry& e = result.found[i];
        found.push_back({e.type, e.text, e.left, e.top, e.right, e.bottom});
    }
    release(&result);
    return found;
}

}  // namespace orvbartest
