/*
 * Switches the tag off at construction and back to 1 at destruction, but only when it read
 * nonzero; otherwise neither end writes.
 */
#include "AutoResolutionGuard.h"

#include "Functions.h"
#include "orv/IsisTags.h"

namespace orv::ui {

CAutoResolutionGuard::CAutoResolutionGuard(COrvUICtrl* ui)
    : m_ui(ui), m_wasOn(GetTagLong(ui, isis::TAG_AUTO_RESOLUTION) != 0) {
    if (m_wasOn) SetTagLong(m_ui, isis::TAG_AUTO_RESOLUTION, 0);
}

CAutoResolutionGuard::~CAutoResolutionGuard() {
    if (m_wasOn) SetTagLong(m_ui, isis::TAG_AUTO_RESOLUTION, 1);
}

}  // namespace orv::ui
