/*
 * Removes or darkens one ink colour in 24-bit pages, in place. Init() reads the ink from the scan
 * information and picks the matching strategy, which execute() in the header then applies to each
 * page through ApplyToColourPixels().
 */
#include "InkSteps.h"

#include <new>

#include "orv/IsisErrors.h"

namespace orv {

namespace {

template <template <colour::Ink> class Of, typename Strategy>
Strategy* MakeFor(colour::Ink ink) {
    switch (ink) {
    case colour::Ink::Red: return new (std::nothrow) Of<colour::Ink::Red>;
    case colour::Ink::Green: return new (std::nothrow) Of<colour::Ink::Green>;
    case colour::Ink::Blue: return new (std::nothrow) Of<colour::Ink::Blue>;
    default: return new (std::nothrow) Of<colour::Ink::Custom>;
    }
}

template <typename Strategy>
Strategy* MakeStrategy(colour::Ink ink);

// Ties the strategy base that CInkStep knows to the template that MakeFor instantiates per ink.
template <>
CNormalDropOut* MakeStrategy<CNormalDropOut>(colour::Ink ink) {
    return MakeFor<CNormalDropOutOf, CNormalDropOut>(ink);
}

template <>
CNormalEnhanceColor* MakeStrategy<CNormalEnhanceColor>(colour::Ink ink) {
    return MakeFor<CNormalEnhanceColorOf, CNormalEnhanceColor>(ink);
}

}  // namespace

void ApplyToColourPixels(IOrvImage* image, void (*rule)(colour::Ink, uint8_t*), colour::Ink ink) {
    if (image->get_bpp() != 24) return;
    colour::ForEachPixel({image->get_data(), image->get_width(), image->get_length(), image->get_sync()},
                         [rule, ink](uint8_t* p) { rule(ink, p); });
}

template <typename Strategy>
int CInkStep<Strategy>::Init(IOrvAlmanac* info) {
    Strategy* strategy = MakeStrategy<Strategy>(colour::InkOf(info->get_value(ALMANAC_APP, m_key)));
    delete m_strategy;
    // Stored even when null: the old strategy is already deleted, and execute() then passes pages
    // on unchanged.
    m_strategy = strategy;
    if (!m_strategy) return isis::kOutOfMemory;
    return m_strategy->Init(info);
}

// Init() is defined in this source file, so other units can link only to the strategy kinds
// instantiated here.
template class CInkStep<CNormalDropOut>;
template class CInkStep<CNormalEnhanceColor>;

}  // namespace orv
