/*
 * Builds the nine standard tags on one driver pointer, each with its own tag number; the
 * initialisers follow the declaration order, in which C++ constructs the members.
 */
#include "StockTagSet.h"

#include "orv/IsisTags.h"

namespace orv::pxn {

using namespace isis;

CStockTagSet::CStockTagSet(kit::SDKDriverBaseC* driver)
    : m_width(driver, TAG_IMAGEWIDTH),
      m_length(driver, TAG_IMAGELENGTH),
      m_xres(driver, TAG_XRESOLUTION),
      m_yres(driver, TAG_YRESOLUTION),
      m_left(driver, TAG_XPOSITION),
      m_top(driver, TAG_YPOSITION),
      m_window(driver, TAG_WINDOW),
      m_windowCountBack(driver, TAG_WINDOW_COUNT_BACK),
      m_windowCountFront(driver, TAG_WINDOW_COUNT_FRONT) {}

}  // namespace orv::pxn
