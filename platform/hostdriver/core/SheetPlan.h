// What the simulated host scanner's sheet feeder puts under its camera: the
// unit's test page with the sheet's number marked on it, and the lists of
// sheets that carry a job separator or bar data, as the settings name them.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "PageSource.h"
#include "TestPage.h"

namespace hostdriver {

// A row of `sheet` ink squares along the page's top edge, so that a page
// shows which sheet it came from. Squares of kMarkSize, kMarkSize apart,
// starting kMarkSize from the corner (1/1200 inch); at most kMarkMax of them.
class SheetMarkedPage : public plt470sim::PageSource {
public:
    static constexpr std::int32_t kMarkSize = 120;  // 0.1 inch
    static constexpr int kMarkMax = 40;

    explicit SheetMarkedPage(int sheet) : m_sheet(sheet < 0 ? 0 : (sheet > kMarkMax ? kMarkMax : sheet)) {}
    plt470sim::Rgb at(plt470sim::Side side, std::int32_t x, std::int32_t y) const override;
    int sheet() const { return m_sheet; }

private:
    plt470sim::TestPage m_page;
    int m_sheet;
};

// "1, 3,7" -> {1, 3, 7}. Numbers are sheets from 1; an empty text is no
// sheet. False (and `out` left empty) for anything else.
bool ParseSheetList(const std::string& text, std::set<int>* out);

}  // namespace hostdriver
