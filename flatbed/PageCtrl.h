// The page counter of a batch: pages are allowed until one starts while
// TAG_WINDOW equals TAG_WINDOW_COUNT_FRONT; the start after that has no page.
#pragma once

#include <unknwn.h>

#include <cstdint>

namespace glassbed {

class CPageCtrl {
public:
    // A new batch: count = max = 1, tags read through this driver adapter.
    void reset(IUnknown* driver);
    void reset() { m_count = m_max = 1; }
    // Whether a page may start; false also starts the count anew.
    bool OK();

private:
    int32_t m_count = 1;
    int32_t m_max = 1;
    IUnknown* m_driver = nullptr;  // not counted
};

}  // namespace glassbed
