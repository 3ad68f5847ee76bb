/*
 * Prepares the judging records for DetectColorMode once and applies them to each page. The
 * constructor picks the mode and links the records, Init fills them from the scan information and
 * the configuration, and execute runs the detection and writes two yes/no values to the store. The
 * page itself passes through unchanged. A detection error is logged and does not stop the page.
 */
#include "DetectPageType2.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "Gamma.h"
#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "LongData.h"
#include "PageTypeRules.h"
#include "PfsConfig.h"
#include "PfsThresholds.h"
#include "ToneCurves.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr int32_t kStoreColour = 4;
constexpr int32_t kStoreGray = 7;
constexpr int32_t kTableBuilt = 3;
constexpr int32_t kTableNotBuilt = 2;

// The first input that the second-version gray table (brightness 128,
// contrast 4) maps to 255.
uint8_t GrayWhitePoint() {
    // The table has one output for each of the 256 possible 8-bit inputs and is needed only for
    // this search.
    uint8_t table[256];
    tone::ToneTable(tone::Curve::SecondWithToe, ReadToneKeys(kGraySection, true), 128, 4, table);
    return tone::FirstWhiteInput(table);
}

double ReadBand(const char* name, int32_t n) {
    char key[32];
    // The band number becomes part of the key: "gbmin" with 2 reads gbmin_2. The value is 0.0 when
    // the key is absent, which leaves the slice unshifted.
    snprintf(key, sizeof(key), "%s_%d", name, n);
    return ReadPfsDouble("PFS_AUTO", key, 0.0);
}

}  // namespace

CDetectPageType2::CDetectPageType2(int32_t pageType) : COrvIPModule("CDetectPageType2"), m_pageType(pageType) {
    m_colour.size = ip::kColorJudgeSize;
    m_gray.size = ip::kGrayJudgeSize;
    m_params.size = ip::kDetectColorModeSize;
    switch (pageType) {
    case 1: m_params.mode = ip::kDetectColour; break;
    case 2: m_params.mode = ip::kDetectColourGray; break;
    case 3: m_params.mode = ip::kDetectColourGrayBinary; break;
    default: return;
    }
    // m_params points into this same object, so a copy of the object would still refer to the
    // records of the first one. The gray record is linked only for page type 3, the one type for
    // which Init fills it.
    m_params.colour = &m_colour;
    if (pageType == 3) m_params.gray = &m_gray;
}

int CDetectPageType2::Init(IOrvAlmanac* info) {
    if (int result = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CDetectPageType"); result != 0) return result;
    m_info = info;
    const pagetype::JudgeLevels levels =
        pagetype::LevelsOf(static_cast<uint32_t>(info->get_value(ALMANAC_APP, AV_PAGE_TYPE_PARAM)));
    if (levels.fromThreeSteps) LogTrace("convert 3 to 7");

    const int32_t width = info->get_width(ALMANAC_SCANNER, 0);
    const int32_t length = info->get_length(ALMANAC_SCANNER, 0);
    const int32_t xres = info->get_xres(ALMANAC_SCANNER);
    const int32_t yres = info->get_yres(ALMANAC_SCANNER);
    m_colour.value16 = 5;
    m_colour.width = width;
    m_colour.length = length;
    m_colour.xres = xres;
    m_colour.yres = yres;
    m_colour.table_state = kTableBuilt;
    m_colour.level1 = levels.l1;
    m_colour.level2 = levels.l2;
    m_colour.value320 = 1;
    PFS::COstelColorOrGrayThreshold builder(levels.l1);
    // A threshold table that cannot be built does not fail Init: the record is marked as having no
    // table and level1 falls back to 1, while level2 keeps its value.
    if (!builder.make_thresholds(m_colour.thresholds, sizeof(m_colour.thresholds))) {
        LogTrace("please check the parameter");
        m_colour.table_state = kTableNotBuilt;
        m_colour.level1 = 1;
    }

    if (m_pageType == 3) {
        const pagetype::GrayLevels gray =
            pagetype::GrayLevelsOf(static_cast<uint32_t>(info->get_value(ALMANAC_APP, AV_PAGE_TYPE_PARAM2)));
        const int32_t slice = ReadPfsInt("PFS_Bin", "Slice128", 135);
        m_gray.width = width;
        m_gray.length = length;
        m_gray.xres = xres;
        m_gray.yres = yres;
        m_gray.slice = static_cast<uint8_t>(slice);
        m_gray.level2 = gray.g2;
        m_gray.white_point = GrayWhitePoint();
        // The band is cut to whole steps before it shifts the slice: with slice 135, a gbmin of
        // 10.7 gives 135 - 10 = 125, and a gbmax of 20.9 gives 135 + 20 = 155. The results must
        // stay within 0..255 to fit the byte.
        m_gray.low_slice = static_cast<uint8_t>(slice - static_cast<int32_t>(std::trunc(ReadBand("gbmin", gray.n))));
        m_gray.high_slice = static_cast<uint8_t>(slice + static_cast<int32_t>(std::trunc(ReadBand("gbmax", gray.n))));
        m_gray.lines_5mm = pagetype::FiveMillimetres(yres);
        m_gray.pixels_5mm = m_gray.pixels_5mm2 = pagetype::FiveMillimetres(xres);
    }
    return 0;
}

int CDetectPageType2::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) {
    *out = in;
    if (!store) return isis::kBadArgument;
    const IPImageDesc page = DescribeImage(in);
    if (m_ip && m_ip->DetectColorMode) {
        if (int32_t result = m_ip->DetectColorMode(&page, &m_params); result != 0)
            LogTrace("m_ip->DetectColorMode(1) error %d", result);
    } else {
        LogTrace("m_ip->DetectColorMode(1) error %d", -1);
    }
    CLongData* colour = new (std::nothrow) CLongData;
    CLongData* gray = new (std::nothrow) CLongData;
    // Both values must exist before either is stored, so running out of memory cannot leave just
    // one answer from this call.
    if (!colour || !gray) {
        if (colour) colour->Release();
        if (gray) gray->Release();
        return isis::kOutOfMemory;
    }
    // A page judged neither colour nor gray stores 0 under both keys. The zeros matter, because
    // the page-type process reads a missing entry as yes.
    colour->set_long(m_params.result == ip::kPageColour ? 1 : 0);
    gray->set_long(m_params.result == ip::kPageGray ? 1 : 0);
    store->set_information(kStoreColour, colour);
    store->set_information(kStoreGray, gray);
    // This drops the references from creation; the entries live on through whatever references the
    // store holds.
    colour->Release();
    gray->Release();
    return 0;
}

}  // namespace orv
