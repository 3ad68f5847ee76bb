// The records of a dialog template (DIALOG and DIALOGEX), read from bytes
// with every field checked against the end, and the template rewritten with
// another font. Texts are UTF-16, as the template holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mfc::core {

constexpr uint32_t kDsSetFont = 0x40;  // the template carries a font
constexpr uint16_t kFontWeightNormal = 400;
constexpr uint8_t kDefaultCharset = 1;

// A class, menu or title field: 0xFFFF and a number, or a text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;
    bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogItemRecord {
    uint32_t helpId = 0;  // DIALOGEX only
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;  // 16 bits in a DIALOG
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    std::vector<uint8_t> creationData;
    size_t offset = 0;  // from the template's start; a multiple of 4
    size_t size = 0;    // bytes up to the end of its creation data
};

struct DialogTemplateRecord {
    bool extended = false;  // DIALOGEX
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    uint16_t itemCount = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::u16string title;
    bool hasFont = false;
    uint16_t pointSize = 0;
    uint16_t weight = 0;  // DIALOGEX only
    uint8_t italic = 0;   // DIALOGEX only
    uint8_t charset = 0;  // DIALOGEX only
    std::u16string face;
    size_t fontOffset = 0;  // where the font fields begin, or would begin
    size_t headerEnd = 0;   // after the font (or the title without one)
    size_t size = 0;        // up to the end of the last item
    std::vector<DialogItemRecord> items;
};

// The template's records, or nothing when a field runs past the end or a
// text has no terminator.
std::optional<DialogTemplateRecord> ReadDialogTemplate(std::span<const uint8_t> bytes);

// The template with the font `face` at `pointSize` points: the header up to
// the font as it was (DS_SETFONT added when missing), the new font (weight,
// italic and character set kept when it had a font), then every item, each
// again on a 4-byte boundary. Empty when the template cannot be read.
std::vector<uint8_t> WithDialogFont(std::span<const uint8_t> bytes, std::u16string_view face, uint16_t pointSize);

}  // namespace mfc::core
