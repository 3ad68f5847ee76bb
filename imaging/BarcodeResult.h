// The barcodes found on one page, left at information store key 6 by the
// barcode step: records in the order found, positions in 1/1200 inch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orv/BarcodeRecord.h"
#include "orv/OrvBarApi.h"
#include "orv/OrvBarcodeResult.h"

namespace orv {

class CBarcodeResult final : public IOrvBarcodeResult {
public:
    static constexpr int32_t kUnit = 1200;
    static constexpr size_t kReservedRecords = 14;
    // The orientation of a record: the pass that found it.
    static constexpr int32_t kFoundUpright = 1;
    static constexpr int32_t kFoundTurned = 2;

    using Record = BarcodeRecord;

    CBarcodeResult() = default;

    // Room for the usual number of records; false without memory.
    bool reserve();
    // One found entry (1/300 inch) as a record: negative positions and sizes
    // count as 0, each value then in this result's unit. False without memory.
    bool append(const bar::FoundEntry& found, int32_t orientation);
    // A record already in this result's unit (from the out-of-process host).
    bool append(Record record);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    int32_t STDMETHODCALLTYPE get_count() override { return static_cast<int32_t>(m_records.size()); }
    int32_t STDMETHODCALLTYPE get_type(int32_t index) override;
    const char* STDMETHODCALLTYPE get_text(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_xpos(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_ypos(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_width(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_height(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_orientation(int32_t index) override;
    int32_t STDMETHODCALLTYPE get_unit() override { return kUnit; }

private:
    ~CBarcodeResult() = default;
    // The record at the index, or null out of range.
    const Record* at(int32_t index) const;
    // One number of the record at the index, 0 out of range.
    int32_t field(int32_t index, int32_t Record::*member) const;

    LONG m_refs = 1;
    std::vector<Record> m_records;
};

}  // namespace orv
