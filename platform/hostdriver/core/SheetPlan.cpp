/*
 * Marks a sheet's number on the test page one point at a time, and turns the settings' sheet lists
 * into sets. A point is either mark ink or whatever the page beneath gives there, on both sides
 * alike.
 */
#include "SheetPlan.h"

#include <cctype>

namespace hostdriver {

plt470sim::Rgb SheetMarkedPage::at(plt470sim::Side side, std::int32_t x, std::int32_t y) const {
    if (y >= kMarkSize && y < 2 * kMarkSize && x >= kMarkSize) {
        // A slot is a square and the gap after it, 240 units: x 400 is 280 past the start, so slot
        // 1, offset 40, ink from sheet 2 up.
        const std::int32_t slot = (x - kMarkSize) / (2 * kMarkSize);
        const bool inSquare = (x - kMarkSize) % (2 * kMarkSize) < kMarkSize;
        if (slot < m_sheet && inSquare) return plt470sim::TestPage::kInk;
    }
    return m_page.at(side, x, y);
}

bool ParseSheetList(const std::string& text, std::set<int>* out) {
    out->clear();
    std::set<int> sheets;
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    skipBlanks();
    if (i == text.size()) return true;
    for (;;) {
        skipBlanks();
        if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            value = value * 10 + (text[i] - '0');
            // Checked at each digit, so value never passes 10000009 and cannot overflow.
            if (value > 1000000) return false;
            ++i;
        }
        if (value < 1) return false;
        sheets.insert(static_cast<int>(value));
        skipBlanks();
        if (i == text.size()) break;
        if (text[i] != ',') return false;
        ++i;
    }
    *out = std::move(sheets);
    return true;
}

}  // namespace hostdriver
