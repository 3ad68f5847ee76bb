/*
 * Implements the parts of the page doubles that need more than a stored answer: interface queries,
 * the information store's reference counting, and a loop that drains a page iterator. Each query
 * hands the shared helper the list of interface ids its double admits to. The store owns one
 * reference per object it holds and gives callers another.
 */
#include "PageDoubles.h"

#include <gtest/gtest.h>

#include <memory>

#include "ComAnswer.h"
#include "orv/IsisErrors.h"

namespace glassbedtest {

HRESULT SizedImage::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(static_cast<orv::IOrvImage*>(this), iid, out, {orv::IID_IOrvImage});
}

size_t ReadThrough(glassbed::CImgIterator& page) {
    // The tags are read before the first piece; the expectations don't stop the loop, so a failure
    // still yields a byte count.
    EXPECT_EQ(0, page.forward_tags());
    size_t bytes = 0;
    while (page.has_next()) {
        std::unique_ptr<glassbed::CImgPiece> piece(page.next());
        if (!piece) break;
        bytes += piece->get_size();
    }
    EXPECT_EQ(orv::isis::kEndOfZone, page.reason_of_no_next());
    return bytes;
}

HRESULT ScanInfoDouble::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvAlmanac});
}

StoreDouble::~StoreDouble() {
    for (auto& entry : entries)
        if (entry.second) entry.second->Release();
}

HRESULT StoreDouble::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvInformationStore});
}

int StoreDouble::get_information(int32_t key, IUnknown** out) {
    auto it = entries.find(key);
    *out = nullptr;
    // A key stored with null answers the same as a key never stored.
    if (it == entries.end() || it->second == nullptr) return -4514;
    *out = it->second;
    (*out)->AddRef();
    return 0;
}

int StoreDouble::set_information(int32_t key, IUnknown* object) {
    // The new object is referenced before the old one is released, so storing the same object
    // again can't drop its last reference.
    if (object) object->AddRef();
    IUnknown*& slot = entries[key];
    if (slot) slot->Release();
    slot = object;
    return 0;
}

HRESULT BarcodeDouble::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvBarcodeResult});
}

HRESULT CompressedImageDouble::QueryInterface(REFIID iid, void** out) {
    return orv::AnswerQuery(this, iid, out, {orv::IID_IOrvImage, orv::IID_IOrvImage2});
}

}  // namespace glassbedtest
