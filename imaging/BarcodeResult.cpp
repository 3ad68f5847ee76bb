/*
 * Holds the barcodes of one page as records and hands them out by index. The append overloads fill
 * the list, one converting the library's found entries and the other taking finished records. The
 * getters go through at(), which checks the index, so a bad one yields 0 or a null text. Running
 * out of memory is reported as false instead of an exception.
 */
#include "BarcodeResult.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "ComAnswer.h"

namespace orv {

namespace {

constexpr const char* kUnknownText = "unknown error of barcode";
constexpr int32_t kFoundUnit = 300;  // the library's 1/300 inch

// In 64 bits, so that a library's extreme values cannot wrap.
int32_t InUnit(int64_t value) {
    // Multiplying before dividing keeps the result exact: 150 becomes 600, and -3 becomes 0.
    const int64_t scaled = std::max<int64_t>(value, 0) * CBarcodeResult::kUnit / kFoundUnit;
    // 600000000 would become 2400000000, so it is held at INT32_MAX.
    return static_cast<int32_t>(std::min<int64_t>(scaled, INT32_MAX));
}

}  // namespace

bool CBarcodeResult::reserve() {
    try {
        m_records.reserve(kReservedRecords);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CBarcodeResult::append(const bar::FoundEntry& found, int32_t orientation) {
    try {
        Record record;
        record.type = found.type;
        record.xpos = InUnit(found.left);
        record.ypos = InUnit(found.top);
        // Widened before subtracting, so that extreme edges cannot overflow. The size uses the raw
        // left edge, not the clamped one: left -30 and right 90 give xpos 0 but width 480.
        record.width = InUnit(int64_t(found.right) - found.left);
        record.height = InUnit(int64_t(found.bottom) - found.top);
        record.orientation = orientation;
        // A null text leaves the record's string empty, which get_text later replaces with
        // kUnknownText.
        if (found.text) record.text = found.text;
        m_records.push_back(std::move(record));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CBarcodeResult::append(Record record) {
    try {
        m_records.push_back(std::move(record));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const CBarcodeResult::Record* CBarcodeResult::at(int32_t index) const {
    // The sign is tested first, as a negative index cast to size_t would become huge.
    if (index < 0 || static_cast<size_t>(index) >= m_records.size()) return nullptr;
    return &m_records[static_cast<size_t>(index)];
}

int32_t CBarcodeResult::field(int32_t index, int32_t Record::*member) const {
    const Record* record = at(index);
    return record ? record->*member : 0;
}

HRESULT STDMETHODCALLTYPE CBarcodeResult::QueryInterface(REFIID iid, void** out) {
    return AnswerQuery(this, iid, out, {IID_IOrvBarcodeResult});
}

ULONG STDMETHODCALLTYPE CBarcodeResult::AddRef() { return InterlockedIncrement(&m_refs); }

ULONG STDMETHODCALLTYPE CBarcodeResult::Release() {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs > 0) return refs;
    delete this;
    return 0;
}

int32_t STDMETHODCALLTYPE CBarcodeResult::get_type(int32_t index) { return field(index, &Record::type); }

// The pointer belongs to the record: a later append may move the records, and the final Release
// destroys them.
const char* STDMETHODCALLTYPE CBarcodeResult::get_text(int32_t index) {
    const Record* record = at(index);
    if (!record) return nullptr;
    return record->text.empty() ? kUnknownText : record->text.c_str();
}

int32_t STDMETHODCALLTYPE CBarcodeResult::get_xpos(int32_t index) { return field(index, &Record::xpos); }

int32_t STDMETHODCALLTYPE CBarcodeResult::get_ypos(int32_t index) { return field(index, &Record::ypos); }

int32_t STDMETHODCALLTYPE CBarcodeResult::get_width(int32_t index) { return field(index, &Record::width); }

int32_t STDMETHODCALLTYPE CBarcodeResult::get_height(int32_t index) { return field(index, &Record::height); }

int32_t STDMETHODCALLTYPE CBarcodeResult::get_orientation(int32_t index) { return field(index, &Record::orientation); }

}  // namespace orv
