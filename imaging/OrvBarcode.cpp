#include "OrvBarcode.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "BarcodeResult.h"
#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "StoreImages.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kSourceName = "OrvBarcode";
constexpr int32_t kNoOptions = 0;  // types without an option word

// The type code and option key of each bit of key 19 (bit 10 has no entry of
// its own; its place is taken by a zero entry at the end).
struct TypeBit {
    int32_t type;
    int32_t optionKey;
};
constexpr TypeBit kTypeBits[16] = {
    {bar::kTypeInterleaved2of5, 28}, {bar::kTypeIndustrial2of5, 29}, {bar::kTypeCode39, 30},
    {bar::kTypeCodabar, 31},         {bar::kTypeCode128, 32},        {bar::kTypeUpcA, 33},
    {bar::kTypeUpcE, 34},            {bar::kTypeEan13, 35},          {bar::kTypeEan8, 36},
    {bar::kTypeCode93, 37},          {bar::kTypeNone, kNoOptions},   {bar::kTypeCode128, 39},
    {bar::kTypeCode39, 40},          {bar::kTypeDataMatrix, kNoOptions}, {bar::kTypePdf417, kNoOptions},
    {bar::kTypeQrCode, kNoOptions},
};
constexpr int32_t kZeroEntryBit = 10;

// 1/300 inch of a millimetre value, as the library takes the search area.
int32_t MillimetresTo300(int32_t millimetres) { return millimetres * 3000 / 254; }

// Types the second pass leaves out once the first has succeeded.
bool OnlyOnce(int32_t type) {
    return type == bar::kTypePdf417 || type == bar::kTypeQrCode || type == bar::kTypeDataMatrix;
}

// Option bits are the low 8 bits; the level is the high half for words from
// 0x10000 to 0x8FFFF, else 0.
bar::TypeEntry TypeEntryFor(int32_t type, int32_t optionWord) {
    bar::TypeEntry entry{type, optionWord & 0xFF, 0};
    if (optionWord >= 0x10000 && optionWord <= 0x8FFFF) entry.option_level = optionWord >> 16;
    return entry;
}

// One entry per set bit among bits 0 to 15 of key 19, in bit order; bit 10
// gives an entry of zeros at the end. Throws std::bad_alloc.
std::vector<bar::TypeEntry> MakeTypeEntries(IOrvAlmanac* info) {
    const int32_t typeBits = info->get_value(ALMANAC_APP, AV_BARCODE_TYPE);
    std::vector<bar::TypeEntry> entries;
    // Room for two more entries than can be counted, as the library has always had.
    entries.reserve(18);
    bool zeroEntry = false;
    for (int32_t bit = 0; bit < 16; ++bit) {
        if (!(typeBits & (1 << bit))) continue;
        if (bit == kZeroEntryBit) {
            zeroEntry = true;
            continue;
        }
        const TypeBit& row = kTypeBits[bit];
        const int32_t word = row.optionKey == kNoOptions ? 0 : info->get_value(ALMANAC_APP, row.optionKey);
        entries.push_back(TypeEntryFor(row.type, word));
    }
    if (zeroEntry) entries.push_back(bar::TypeEntry{});
    return entries;
}

}  // namespace

int COrvBarcodeCore::Init(IOrvAlmanac* info) {
    m_info = info;
    m_params = bar::DetectParams{};
    m_params.size = bar::kParamsSize;
    m_result = bar::DetectResult{bar::kResultSize, 0, nullptr};
    if (LoadStepLibrary(m_dll, isis::kBadArgument, kLogTrace, nullptr) != 0) return isis::kBadArgument;
    if (!info) return isis::kBadArgument;

    try {
        m_initTypes = MakeTypeEntries(info);
        m_types = m_initTypes;
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    }
    m_params.flags = 1;
    m_maximum = info->get_value(ALMANAC_APP, AV_BARCODE_COUNT);
    m_params.maximum = m_maximum;
    m_params.type_count = static_cast<int32_t>(m_types.size());
    m_params.types = m_types.data();
    if (info->get_value(ALMANAC_APP, AV_BARCODE_AREA_ON) != 0) {
        if (const uint8_t* bytes = info->get_string(ALMANAC_APP, AS_BARCODE_AREA)) {
            BarcodeSearchArea area;
            memcpy(&area, bytes, sizeof(area));
            m_params.flags = 1 | bar::kFlagSearchArea;
            m_params.left = MillimetresTo300(area.x);
            m_params.top = MillimetresTo300(area.y);
            m_params.right = MillimetresTo300(area.x_end);
            m_params.bottom = MillimetresTo300(area.y_end);
        }
    }
    return 0;
}

bool COrvBarcodeCore::detect(int32_t direction, CBarcodeResult* result) {
    m_params.direction = direction;
    const int32_t answer = m_dll && m_dll->OrvBarDetectBarcodeA ? m_dll->OrvBarDetectBarcodeA(&m_params, &m_result) : 127;
    if (answer != 0) {
        LogError("m_dll.OrvBarDetectBarcode() error %d", answer);
        return false;
    }
    const int32_t found = m_result.found ? m_result.count : 0;
    m_params.maximum = m_params.maximum > found ? m_params.maximum - found : 0;
    const int32_t orientation =
        direction == bar::kDirectionUpright ? CBarcodeResult::kFoundUpright : CBarcodeResult::kFoundTurned;
    for (int32_t i = 0; i < found; ++i)
        if (!result->append(m_result.found[i], orientation)) LogError("no memory %s %d", kSourceName, __LINE__);
    if (m_dll && m_dll->OrvBarReleaseInfoA) m_dll->OrvBarReleaseInfoA(&m_result);
    m_result = bar::DetectResult{bar::kResultSize, 0, nullptr};
    return true;
}

int COrvBarcodeCore::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    LogTrace("COrvBarcodeCore::execute() start");
    *out = in;
    if (!in || !store) return isis::kBadArgument;

    IOrvImage* image = TakeStoreImage(store, INFO_BARCODE_IMAGE);
    if (!image) return 0;

    CBarcodeResult* result = new (std::nothrow) CBarcodeResult;
    if (!result || !result->reserve()) {
        LogError("no memory %s %d", kSourceName, __LINE__);
        if (result) result->Release();
        image->Release();
        return isis::kOutOfMemory;
    }

    // Each page searches for the maximum with every type again.
    std::copy(m_initTypes.begin(), m_initTypes.end(), m_types.begin());
    m_params.maximum = m_maximum;
    IPImageDesc desc = DescribeImage(image);
    m_params.image = &desc;
    const int32_t directions = m_info ? m_info->get_value(ALMANAC_APP, AV_BARCODE_ORIENTATION) : 0;
    bool uprightDone = false;
    if (directions & 1) {
        LogTrace("0 degree");
        uprightDone = detect(bar::kDirectionUpright, result);
    }
    if (directions & 2) {
        LogTrace("90 degree");
        if (uprightDone)
            for (bar::TypeEntry& type : m_types)
                if (OnlyOnce(type.type)) type.type = bar::kTypeNone;
        detect(bar::kDirectionTurned, result);
    }
    m_params.image = nullptr;
    image->Release();

    if (int hr = store->set_information(INFO_BARCODE_RESULT, static_cast<IOrvBarcodeResult*>(result)); hr != 0)
        LogError("store->set_information() error(2) %d", hr);
    else
        LogTrace("COrvBarcodeCore::execute() end");
    result->Release();
    return 0;
}

int COrvBarcode::Init(IOrvAlmanac* info) {
    COrvBarcodeCore* core = new (std::nothrow) COrvBarcodeCore;
    if (!core) return isis::kOutOfMemory;
    delete m_core;
    m_core = core;
    return m_core->Init(info);
}

int COrvBarcode::UnInit() {
    delete m_core;
    m_core = nullptr;
    return 0;
}

int COrvBarcode::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    if (!m_core) {
        *out = in;
        return isis::kOutOfMemory;
    }
    return m_core->execute(in, out, store);
}

}  // namespace orv
