// Dialog templates as the class library's CDialogTemplate reads them and
// rewrites them with the translated font.
//
// Input: the point size (16 bits), the face's length in characters (8 bits,
// at most 40), the face (UTF-16), then the template bytes. Properties: a
// template that reads lies within its bytes, its items in order on 4-byte
// boundaries; rewritten with the font it reads again with that face and size,
// every other header field and every item unchanged (weight, italic and
// character set kept when it had a font), and its items again on 4-byte
// boundaries; a template that does not read gives no rewrite.
#include <string>
#include <vector>

#include "DialogTemplateRecords.h"
#include "FuzzInput.h"

namespace {

using namespace mfc::core;

constexpr size_t kLongestFace = 40;  // characters the fuzzer puts in a face

void CheckLayout(const DialogTemplateRecord& t, size_t available) {
    FUZZ_CHECK(t.size <= available);
    FUZZ_CHECK(t.fontOffset <= t.headerEnd);
    FUZZ_CHECK(t.headerEnd <= t.size);
    FUZZ_CHECK(t.items.size() == t.itemCount);
    size_t end = t.headerEnd;
    for (const auto& item : t.items) {
        FUZZ_CHECK(item.offset % 4 == 0);
        FUZZ_CHECK(item.offset >= end);
        FUZZ_CHECK(item.offset + item.size <= t.size);
        end = item.offset + item.size;
    }
    FUZZ_CHECK(t.items.empty() ? t.size == t.headerEnd : t.size == end);
}

bool SameItem(const DialogItemRecord& a, const DialogItemRecord& b) {
    return a.helpId == b.helpId && a.exStyle == b.exStyle && a.style == b.style && a.x == b.x && a.y == b.y &&
           a.cx == b.cx && a.cy == b.cy && a.id == b.id && a.windowClass == b.windowClass && a.title == b.title &&
           a.creationData == b.creationData && a.size == b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const uint16_t pointSize = in.U16();
    const size_t faceLength = in.U8() % (kLongestFace + 1);
    std::u16string face;
    for (size_t i = 0; i < faceLength; ++i) face.push_back(char16_t(in.U16()));
    const std::vector<uint8_t> bytes = in.Rest();

    const auto before = ReadDialogTemplate(bytes);
    const std::vector<uint8_t> rewritten = WithDialogFont(bytes, face, pointSize);
    if (!before) {
        FUZZ_CHECK(rewritten.empty());
        return 0;
    }
    CheckLayout(*before, bytes.size());

    const auto after = ReadDialogTemplate(rewritten);
    FUZZ_CHECK(after.has_value());
    CheckLayout(*after, rewritten.size());
    FUZZ_CHECK(after->size == rewritten.size());
    FUZZ_CHECK(after->hasFont);
    FUZZ_CHECK(after->pointSize == pointSize);
    FUZZ_CHECK(after->face == face.substr(0, face.find(u'\0')));
    FUZZ_CHECK(after->fontOffset == before->fontOffset);
    FUZZ_CHECK(after->extended == before->extended);
    FUZZ_CHECK(after->helpId == before->helpId && after->exStyle == before->exStyle);
    FUZZ_CHECK(after->style == (before->style | kDsSetFont));
    FUZZ_CHECK(after->x == before->x && after->y == before->y && after->cx == before->cx && after->cy == before->cy);
    FUZZ_CHECK(after->menu == before->menu && after->windowClass == before->windowClass);
    FUZZ_CHECK(after->title == before->title);
    if (before->extended && before->hasFont) {
        FUZZ_CHECK(after->weight == before->weight && after->italic == before->italic &&
                   after->charset == before->charset);
    }
    FUZZ_CHECK(after->items.size() == before->items.size());
    for (size_t i = 0; i < before->items.size(); ++i) FUZZ_CHECK(SameItem(before->items[i], after->items[i]));
    return 0;
}
