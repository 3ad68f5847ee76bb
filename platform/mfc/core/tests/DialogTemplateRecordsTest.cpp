// The dialog template's record walk: both forms read field by field from
// templates laid out by hand here, every truncation refused, and the font
// replaced with the items moved to their new 4-byte boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogTemplateRecords.h"

namespace {

using mfc::core::ReadDialogTemplate;
using mfc::core::WithDialogFont;

// Lays out template bytes field by field, as the resource compiler does.
class Bytes {
public:
    Bytes& U8(uint8_t v) {
        m_out.push_back(v);
        return *this;
    }
    Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
    Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
    Bytes& Text(const std::u16string& text) {
        for (char16_t c : text) U16(uint16_t(c));
        return U16(0);
    }
    Bytes& Ordinal(uint16_t v) { return U16(0xFFFF).U16(v); }
    Bytes& Align() {
        while (m_out.size() % 4) m_out.push_back(0);
        return *this;
    }
    size_t Size() const { return m_out.size(); }
    const std::vector<uint8_t>& Get() const { return m_out; }

private:
    std::vector<uint8_t> m_out;
};

constexpr uint32_t kStyle = 0x80C800C0;  // popup, caption, system menu, modal frame, DS_SETFONT
constexpr uint32_t kStyleNoFont = kStyle & ~0x40u;

// DIALOG "Probe~X" with MS Sans Serif 8, a button 1 "OK", a combo box 5005 by
// class name with 2 bytes of creation data.
std::vector<uint8_t> ClassicDialog(bool withFont = true) {
    Bytes b;
    b.U32(withFont ? kStyle : kStyleNoFont).U32(0x00000400).U16(2);
    b.U16(10).U16(20).U16(200).U16(100);
    b.U16(0).U16(0).Text(u"Probe~X");
    if (withFont) b.U16(8).Text(u"MS Sans Serif");
    b.Align();
    b.U32(0x50010001).U32(0).U16(5).U16(80).U16(50).U16(14).U16(1).Ordinal(0x0080).Text(u"OK").U16(0);
    b.Align();
    b.U32(0x50010003).U32(0x200).U16(5).U16(5).U16(120).U16(60).U16(5005).Text(u"ComboBox").Text(u"").U16(2).U8(7).U8(9);
    return b.Get();
}

// DIALOGEX with help id 77, menu ordinal 3, "MS Shell Dlg" 8 bold italic in
// character set 128, one slider 5010 and one static 5032 titled by ordinal.
std::vector<uint8_t> ExtendedDialog() {
    Bytes b;
    b.U16(1).U16(0xFFFF).U32(77).U32(0x00400000).U32(kStyle).U16(2);
    b.U16(0).U16(0).U16(300).U16(150);
    b.Ordinal(3).Text(u"MyClass").Text(u"Settings");
    b.U16(8).U16(700).U8(1).U8(128).Text(u"MS Shell Dlg");
    b.Align();
    b.U32(11).U32(0).U32(0x50010000).U16(10).U16(40).U16(100).U16(15).U32(5010).Text(u"msctls_trackbar32").Text(u"").U16(0);
    b.Align();
    b.U32(0).U32(0).U32(0x50000003).U16(120).U16(40).U16(20).U16(20).U32(5032).Ordinal(0x0082).Ordinal(101).U16(0);
    return b.Get();
}

TEST(DialogTemplateRecords, ReadsTheClassicFormFieldByField) {
    const auto bytes = ClassicDialog();
    const auto t = ReadDialogTemplate(bytes);
    ASSERT_TRUE(t.has_value());
    EXPECT_FALSE(t->extended);
    EXPECT_EQ(kStyle, t->style);
    EXPECT_EQ(0x400u, t->exStyle);
    EXPECT_EQ(2, t->itemCount);
    EXPECT_EQ(10, t->x);
    EXPECT_EQ(20, t->y);
    EXPECT_EQ(200, t->cx);
    EXPECT_EQ(100, t->cy);
    EXPECT_FALSE(t->menu.isOrdinal);
    EXPECT_EQ(u"", t->menu.text);
    EXPECT_EQ(u"Probe~X", t->title);
    ASSERT_TRUE(t->hasFont);
    EXPECT_EQ(8, t->pointSize);
    EXPECT_EQ(u"MS Sans Serif", t->face);
    // Header 18, menu 2, class 2, title 16: the font starts at 38.
    EXPECT_EQ(38u, t->fontOffset);
    EXPECT_EQ(bytes.size(), t->size);

    ASSERT_EQ(2u, t->items.size());
    const auto& ok = t->items[0];
    EXPECT_EQ(0u, ok.offset % 4);
    EXPECT_EQ(1u, ok.id);
    EXPECT_EQ(0x50010001u, ok.style);
    EXPECT_TRUE(ok.windowClass.isOrdinal);
    EXPECT_EQ(0x0080, ok.windowClass.ordinal);
    EXPECT_EQ(u"OK", ok.title.text);
    EXPECT_TRUE(ok.creationData.empty());
    const auto& combo = t->items[1];
    EXPECT_EQ(0u, combo.offset % 4);
    EXPECT_EQ(5005u, combo.id);
    EXPECT_EQ(0x200u, combo.exStyle);
    EXPECT_EQ(u"ComboBox", combo.windowClass.text);
    EXPECT_EQ((std::vector<uint8_t>{7, 9}), combo.creationData);
    EXPECT_EQ(bytes.size(), combo.offset + combo.size);
}

TEST(DialogTemplateRecords, ReadsTheExtendedFormWithItsFontDetails) {
    const auto bytes = ExtendedDialog();
    const auto t = ReadDialogTemplate(bytes);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(t->extended);
    EXPECT_EQ(77u, t->helpId);
    EXPECT_EQ(0x00400000u, t->exStyle);
    EXPECT_EQ(kStyle, t->style);
    EXPECT_TRUE(t->menu.isOrdinal);
    EXPECT_EQ(3, t->menu.ordinal);
    EXPECT_EQ(u"MyClass", t->windowClass.text);
    EXPECT_EQ(u"Settings", t->title);
    EXPECT_EQ(8, t->pointSize);
    EXPECT_EQ(700, t->weight);
    EXPECT_EQ(1, t->italic);
    EXPECT_EQ(128, t->charset);
    EXPECT_EQ(u"MS Shell Dlg", t->face);
    ASSERT_EQ(2u, t->items.size());
    EXPECT_EQ(11u, t->items[0].helpId);
    EXPECT_EQ(5010u, t->items[0].id);
    EXPECT_EQ(u"msctls_trackbar32", t->items[0].windowClass.text);
    EXPECT_EQ(5032u, t->items[1].id);
    EXPECT_TRUE(t->items[1].title.isOrdinal);
    EXPECT_EQ(101, t->items[1].title.ordinal);
    EXPECT_EQ(bytes.size(), t->size);
}

TEST(DialogTemplateRecords, RefusesEveryTruncation) {
    // Cut anywhere before the last byte, neither form reads: each cut lands in
    // a field, a text without its terminator, or an item's creation data.
    for (const auto& whole : {ClassicDialog(), ExtendedDialog(), ClassicDialog(false)}) {
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            const std::vector<uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
            EXPECT_FALSE(ReadDialogTemplate(part).has_value()) << "cut at " << cut << " of " << whole.size();
            EXPECT_TRUE(WithDialogFont(part, u"Tahoma", 10).empty()) << "cut at " << cut;
        }
        EXPECT_TRUE(ReadDialogTemplate(whole).has_value());
    }
}

TEST(DialogTemplateRecords, AnItemCountPastTheItemsIsRefused) {
    auto bytes = ClassicDialog();
    bytes[8] = 3;  // the count, after style and extended style
    EXPECT_FALSE(ReadDialogTemplate(bytes).has_value());
}

TEST(DialogTemplateRecords, ANewFontMovesTheItemsToTheirNewBoundaries) {
    const auto before = ClassicDialog();
    // "Tahoma" is 7 characters shorter than "MS Sans Serif": 14 bytes less,
    // so the items move by 12 or 16 bytes depending on the padding.
    const auto after = WithDialogFont(before, u"Tahoma", 10);
    const auto t = ReadDialogTemplate(after);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(kStyle, t->style);
    EXPECT_EQ(10, t->pointSize);
    EXPECT_EQ(u"Tahoma", t->face);
    EXPECT_EQ(u"Probe~X", t->title);
    // Header up to the font 38, size 2, "Tahoma" 14: items at 56 (already aligned).
    ASSERT_EQ(2u, t->items.size());
    EXPECT_EQ(56u, t->items[0].offset);
    EXPECT_EQ(1u, t->items[0].id);
    EXPECT_EQ(u"OK", t->items[0].title.text);
    EXPECT_EQ(5005u, t->items[1].id);
    EXPECT_EQ(u"ComboBox", t->items[1].windowClass.text);
    EXPECT_EQ((std::vector<uint8_t>{7, 9}), t->items[1].creationData);
    EXPECT_EQ(0u, t->items[1].offset % 4);
    EXPECT_EQ(after.size(), t->size);

    // Back to the old face, the template reads as it did.
    const auto again = ReadDialogTemplate(WithDialogFont(after, u"MS Sans Serif", 8));
    const auto original = ReadDialogTemplate(before);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(original->face, again->face);
    EXPECT_EQ(original->items[0].offset, again->items[0].offset);
    EXPECT_EQ(original->items[1].offset, again->items[1].offset);
}

TEST(DialogTemplateRecords, ATemplateWithoutAFontGetsOne) {
    const auto after = WithDialogFont(ClassicDialog(false), u"Arial", 9);
    const auto t = ReadDialogTemplate(after);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(kStyleNoFont | 0x40u, t->style);
    EXPECT_TRUE(t->hasFont);
    EXPECT_EQ(9, t->pointSize);
    EXPECT_EQ(u"Arial", t->face);
    EXPECT_EQ(2u, t->items.size());
}

TEST(DialogTemplateRecords, TheExtendedFormKeepsWeightItalicAndCharacterSet) {
    const auto t = ReadDialogTemplate(WithDialogFont(ExtendedDialog(), u"Tahoma", 10));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(u"Tahoma", t->face);
    EXPECT_EQ(10, t->pointSize);
    EXPECT_EQ(700, t->weight);
    EXPECT_EQ(1, t->italic);
    EXPECT_EQ(128, t->charset);
    EXPECT_EQ(77u, t->helpId);
    EXPECT_EQ(u"msctls_trackbar32", t->items[0].windowClass.text);
    EXPECT_EQ(101, t->items[1].title.ordinal);
}

TEST(DialogTemplateRecords, AnEmptyFaceIsWrittenAsAnEmptyText) {
    // A translated font text without "/" gives an empty face and size 0.
    const auto t = ReadDialogTemplate(WithDialogFont(ExtendedDialog(), u"", 0));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(u"", t->face);
    EXPECT_EQ(0, t->pointSize);
    EXPECT_EQ(2u, t->items.size());
}

}  // namespace
