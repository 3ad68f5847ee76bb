/*
 * Decides page by page whether a batch goes on, by comparing two window tags and moving a counter
 * past its maximum at the last window. The reset that takes a driver must come before the first
 * OK, since the tags are read through that driver.
 */
#include "PageCtrl.h"

#include "InfoLog.h"
#include "TagAccess.h"
#include "orv/IsisTags.h"

namespace glassbed {

namespace {

int32_t ReadFlatbedTag(IUnknown* driver, uint16_t tag) {
    int32_t value = 0;
    const int result = TagGetLong(driver, TagSide::Flatbed, tag, &value);
    if (result != 0) {
        orv::LogError("TagGetLong error %d", result);
        return 0;
    }
    return value;
}

}  // namespace

void CPageCtrl::reset(IUnknown* driver) {
    m_driver = driver;
    reset();
}

bool CPageCtrl::OK() {
    if (m_count > m_max) {
        m_count = 1;
        return false;
    }
    int32_t windows = 0;
    if (TagGetLong(m_driver, TagSide::Flatbed, orv::isis::TAG_WINDOW_COUNT_FRONT, &windows) != 0) {
        // Without the window count the batch could never end: it has one page.
        orv::LogError("TagGetLong error: no window count, the batch ends after this page");
        ++m_count;
        return true;
    }
    const int32_t window = ReadFlatbedTag(m_driver, orv::isis::TAG_WINDOW);
    // With two windows, window 1 leaves the count at 1, window 2 raises it to 2, and the next call
    // answers false.
    if (windows == window) ++m_count;
    return true;
}

}  // namespace glassbed
