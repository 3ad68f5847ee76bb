/*
 * Decodes a dialog template from bytes into records and rebuilds it with another font. A bounded
 * little-endian reader walks the header, the font and the items in stored order and latches a
 * failure, which is tested between groups of fields. Each item's offset and size are noted on the
 * way, so the rewrite copies items as raw bytes and encodes only the style and the font fields
 * anew.
 */
#include "DialogTemplateRecords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mfc::core {

namespace {

constexpr size_t kDialogHeaderBytes = 18;    // style, exStyle, count, x, y, cx, cy
constexpr size_t kDialogExHeaderBytes = 26;  // version, signature, helpId, exStyle, style, count, x, y, cx, cy
constexpr size_t kItemBytes = 18;            // style, exStyle, x, y, cx, cy, 16-bit id
constexpr size_t kItemExBytes = 24;          // helpId, exStyle, style, x, y, cx, cy, 32-bit id
constexpr uint16_t kOrdinalMark = 0xFFFF;

// Rounds up to a multiple of 4: 18 becomes 20, and 20 stays 20.
size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// Little-endian fields from a bounded span; any read past the end sets the
// failure, which the caller checks once per record.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Failed() const { return m_failed; }
    size_t Pos() const { return m_pos; }
    // The end itself is a valid position. Since m_pos never exceeds the size, the subtraction in
    // Bytes cannot wrap.
    void Seek(size_t pos) {
        if (pos > m_bytes.size()) m_failed = true;
        else m_pos = pos;
    }
    uint8_t U8() {
        if (m_failed || m_pos + 1 > m_bytes.size()) return Fail<uint8_t>();
        return m_bytes[m_pos++];
    }
    uint16_t U16() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation.
        const uint16_t low = U8();
        return uint16_t(low | uint16_t(U8()) << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | uint32_t(U16()) << 16;
    }
    int16_t S16() { return int16_t(U16()); }
    std::u16string Text() {
        std::u16string text;
        for (;;) {
            const uint16_t c = U16();
            // The failure is tested too, or a unit cut off after its low byte would be appended as
            // a character.
            if (m_failed || c == 0) return text;
            text.push_back(char16_t(c));
        }
    }
    NameOrOrdinal NameOrOrdinalField() {
        NameOrOrdinal field;
        const size_t start = m_pos;
        const uint16_t first = U16();
        if (m_failed) return field;
        if (first == kOrdinalMark) {
            field.isOrdinal = true;
            field.ordinal = U16();
            return field;
        }
        // The first unit belongs to the text, so it is read again; if it is 0 the text is empty.
        Seek(start);
        field.text = Text();
        return field;
    }
    std::vector<uint8_t> Bytes(size_t count) {
        // Comparing with the remaining bytes avoids a sum that a large count could overflow.
        if (m_failed || count > m_bytes.size() - m_pos) return Fail<std::vector<uint8_t>>();
        std::vector<uint8_t> out(m_bytes.begin() + std::ptrdiff_t(m_pos), m_bytes.begin() + std::ptrdiff_t(m_pos + count));
        m_pos += count;
        return out;
    }

private:
    template <typename T>
    T Fail() {
        m_failed = true;
        return T{};
    }
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    // Nothing resets this: after one failure U8 and Bytes return empty values, even if Seek moves
    // the position.
    bool m_failed = false;
};

// The reader must already stand at the item's aligned start. Fields are read without single
// checks, since a failed read yields zero or empty and the flag tested at the end covers them all.
bool ReadItem(Reader& in, bool extended, DialogItemRecord& item) {
    item.offset = in.Pos();
    if (extended) {
        item.helpId = in.U32();
        item.exStyle = in.U32();
        item.style = in.U32();
    } else {
        item.style = in.U32();
        item.exStyle = in.U32();
    }
    item.x = in.S16();
    item.y = in.S16();
    item.cx = in.S16();
    item.cy = in.S16();
    item.id = extended ? in.U32() : in.U16();
    item.windowClass = in.NameOrOrdinalField();
    item.title = in.NameOrOrdinalField();
    // The creation data: its byte count, then the bytes.
    const uint16_t extra = in.U16();
    item.creationData = in.Bytes(extra);
    // Leaves out the padding before the next item, which WithDialogFont works out again for the
    // new positions.
    item.size = in.Pos() - item.offset;
    return !in.Failed();
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutText(std::vector<uint8_t>& out, std::u16string_view text) {
    for (char16_t c : text) {
        if (c == 0) break;  // a template text ends at its first zero
        PutU16(out, uint16_t(c));
    }
    PutU16(out, 0);
}

}  // namespace

std::optional<DialogTemplateRecord> ReadDialogTemplate(std::span<const uint8_t> bytes) {
    Reader in(bytes);
    DialogTemplateRecord record;
    const uint16_t version = in.U16();
    const uint16_t signature = in.U16();
    // A DIALOGEX begins with the bytes 01 00 FF FF. In a DIALOG the same four bytes are the style,
    // so reading starts over at 0 once the form is known.
    record.extended = !in.Failed() && version == 1 && signature == kOrdinalMark;
    in.Seek(0);
    if (record.extended) {
        in.U16();
        in.U16();
        record.helpId = in.U32();
        record.exStyle = in.U32();
        record.style = in.U32();
    } else {
        record.style = in.U32();
        record.exStyle = in.U32();
    }
    record.itemCount = in.U16();
    record.x = in.S16();
    record.y = in.S16();
    record.cx = in.S16();
    record.cy = in.S16();
    if (in.Failed()) return std::nullopt;
    static_assert(kDialogHeaderBytes == 18 && kDialogExHeaderBytes == 26);
    record.menu = in.NameOrOrdinalField();
    record.windowClass = in.NameOrOrdinalField();
    record.title = in.Text();
    record.fontOffset = in.Pos();
    record.hasFont = (record.style & kDsSetFont) != 0;
    if (record.hasFont) {
        record.pointSize = in.U16();
        if (record.extended) {
            record.weight = in.U16();
            record.italic = in.U8();
            record.charset = in.U8();
        }
        record.face = in.Text();
    }
    record.headerEnd = in.Pos();
    if (in.Failed()) return std::nullopt;
    // This is the size of a template without items; the loop moves it on past each item read.
    record.size = record.headerEnd;

    // The count is the template's word: room is made only for items the bytes can hold.
    record.items.reserve(std::min<size_t>(record.itemCount, (bytes.size() - in.Pos()) / kItemBytes));
    for (uint16_t i = 0; i < record.itemCount; ++i) {
        // Padding is skipped before an item, not after it, so the bytes may end right behind the
        // last one. A header ending at 45 puts the first item at 48.
        in.Seek(Align4(in.Pos()));
        DialogItemRecord item;
        if (!ReadItem(in, record.extended, item)) return std::nullopt;
        record.items.push_back(std::move(item));
        record.size = in.Pos();
    }
    static_assert(kItemBytes == 18 && kItemExBytes == 24);
    return record;
}

std::vector<uint8_t> WithDialogFont(std::span<const uint8_t> bytes, std::u16string_view face, uint16_t pointSize) {
    const auto record = ReadDialogTemplate(bytes);
    if (!record) return {};
    // The copy stops before the old font fields. It always includes the style, so the indexed
    // writes below stay inside it.
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + std::ptrdiff_t(record->fontOffset));
    // The style moves to DS_SETFONT: the first field of a DIALOG, at 12 in a DIALOGEX.
    const size_t styleAt = record->extended ? 12 : 0;
    const uint32_t style = record->style | kDsSetFont;
    // Overwrites the four style bytes in place, lowest first. In a DIALOGEX they follow 2 + 2 + 4
    // + 4 bytes of version, signature, helpId and exStyle.
    for (int i = 0; i < 4; ++i) out[styleAt + size_t(i)] = uint8_t(style >> (8 * i));

    PutU16(out, pointSize);
    if (record->extended) {
        PutU16(out, record->hasFont ? record->weight : kFontWeightNormal);
        out.push_back(record->hasFont ? record->italic : 0);
        out.push_back(record->hasFont ? record->charset : kDefaultCharset);
    }
    PutText(out, face);
    for (const auto& item : record->items) {
        // Padding follows the new length, because a longer or shorter face name shifts the items.
        out.resize(Align4(out.size()), 0);
        // The item count in the copied header still holds, as a successful read yields exactly
        // that many items. Bytes behind the last item are not carried over.
        out.insert(out.end(), bytes.begin() + std::ptrdiff_t(item.offset),
                   bytes.begin() + std::ptrdiff_t(item.offset + item.size));
    }
    return out;
}

}  // namespace mfc::core
