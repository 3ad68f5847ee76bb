/*
 * Builds a 256-entry tone table from the configuration and the scan settings and applies it to
 * pages in place. CGamma::Init picks a maker by output depth, dithering and gamma version; the
 * maker's set_up loads the library and fills the table, and execute passes the maker's parameters
 * to GammaFuncEx. With no maker the page passes unchanged.
 */
#include "Gamma.h"

#include <cstdio>
#include <new>

#include "ImageDescriptor.h"
#include "InfoLog.h"
#include "PfsConfig.h"
#include "orv/IsisErrors.h"

namespace orv {

namespace {

constexpr const char* kBinarySection = "PFS_Bin";

void ReadSeven(const char* section, const char* prefix, double* values) {
    for (int i = 0; i < tone::kContrastLevels; ++i) {
        char key[16];
        // Keys count from 1 and the array from 0: prefix "K1_" reads K1_1 into values[0]. Each
        // value already in the array serves as the default for its key.
        snprintf(key, sizeof(key), "%s%d", prefix, i + 1);
        values[i] = ReadPfsDouble(section, key, values[i]);
    }
}

}  // namespace

// The version changes only the names of the three Z keys; the other keys are shared by both
// versions.
tone::ToneKeys ReadToneKeys(const char* section, bool secondVersion) {
    tone::ToneKeys keys;
    keys.k = static_cast<uint32_t>(ReadPfsInt(section, "K", static_cast<int32_t>(keys.k)));
    keys.zHigh = ReadPfsInt(section, secondVersion ? "Z2_high" : "Z_high", keys.zHigh);
    keys.zMid = ReadPfsInt(section, secondVersion ? "Z2_mid" : "Z_mid", keys.zMid);
    keys.zLow = ReadPfsInt(section, secondVersion ? "Z2_low" : "Z_low", keys.zLow);
    keys.k2 = ReadPfsDouble(section, "K2", keys.k2);
    ReadSeven(section, "K1_", keys.k1);
    ReadSeven(section, "D_", keys.d);
    keys.z1 = ReadPfsDouble(section, "Z1", keys.z1);
    return keys;
}

tone::BinaryKeys ReadBinaryKeys() {
    tone::BinaryKeys keys;
    keys.k = static_cast<uint32_t>(ReadPfsInt(kBinarySection, "K", static_cast<int32_t>(keys.k)));
    keys.k1 = ReadPfsDouble(kBinarySection, "k1", keys.k1);
    keys.d = ReadPfsDouble(kBinarySection, "D", keys.d);
    ReadSeven(kBinarySection, "K2_", keys.k2);
    ReadSeven(kBinarySection, "Z_", keys.z);
    return keys;
}

int CGammaCore::set_up(IOrvAlmanac* info) {
    m_params = GammaParams{ip::kGammaSize, {nullptr, nullptr, nullptr}};
    if (int32_t result = LoadStepLibrary(m_ip, isis::kBadArgument, kLogTrace, "m_ip->load() error x0%x in CGamma::Init()");
        result != 0)
        return result;
    try {
        // The table must have its full size before make_table runs, as the table functions write
        // through a plain pointer.
        m_table.assign(256, 0);
    } catch (const std::bad_alloc&) {
        return isis::kOutOfMemory;
    }
    return make_table(info);
}

void CGammaCore::free_all() {
    // Swapping with an empty vector gives the memory back, which clear alone would not do.
    m_ip.reset();
    std::vector<uint8_t>().swap(m_table);
}

// The parameters keep raw pointers into m_table, so they must be set again whenever the vector is
// reallocated. Colour uses one table for all three channels; otherwise only the first is set.
void CGammaCore::point_tables(bool colour) {
    const uint8_t* table = m_table.data();
    m_params.tables[0] = table;
    m_params.tables[1] = colour ? table : nullptr;
    m_params.tables[2] = colour ? table : nullptr;
}

void MakeToneTable(tone::Curve curve, const char* section, bool secondVersion, IOrvAlmanac* info, uint8_t* table) {
    tone::ToneTable(curve, ReadToneKeys(section, secondVersion), info->get_brightness(ALMANAC_APP),
                    info->get_contrast(ALMANAC_APP), table);
}

void MakeBinaryTable(IOrvAlmanac* info, uint8_t* table) {
    info->get_brightness(ALMANAC_APP);  // read, not used by the binary curve
    tone::BinaryTable(ReadBinaryKeys(), info->get_contrast(ALMANAC_APP), table);
}

CGamma::~CGamma() { drop_maker(); }

void CGamma::drop_maker() {
    if (!m_maker) return;
    delete m_maker;
    m_maker = nullptr;
}

namespace {

template <typename First, typename Second>
CGammaCore* MakeMaker(bool second) {
    if (second) return new (std::nothrow) Second;
    return new (std::nothrow) First;
}

}  // namespace

int CGamma::Init(IOrvAlmanac* info) {
    const bool second = GetGammaVersion() != 0;
    CGammaCore* maker = nullptr;
    switch (info->get_bpp(ALMANAC_APP)) {
    case 24: maker = MakeMaker<CColorGamma, CColorGamma2>(second); break;
    case 8: maker = MakeMaker<CGrayGamma, CGrayGamma2>(second); break;
    case 1:
        maker = info->get_value(ALMANAC_APP, AV_DITHER) != 0 ? MakeMaker<CDitherGamma, CDitherGamma2>(second)
                                                              : MakeMaker<CBinaryGamma, CBinaryGamma2>(second);
        break;
    default:
        // Other depths have no curve. The old maker is dropped so that execute does not apply a
        // table from an earlier Init.
        drop_maker();
        return 0;
    }
    // The new maker is checked before the old one is deleted, so a failed allocation leaves the
    // old one in place.
    if (!maker) return isis::kOutOfMemory;
    drop_maker();
    m_maker = maker;
    return m_maker->set_up(info);
}

int CGamma::UnInit() {
    // Only the table is emptied; the maker and its library stay until the next successful switch
    // in Init or the destructor.
    if (m_maker) m_maker->m_table.clear();
    return 0;
}

int CGamma::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    LogTrace("CGamma::execute() start");
    *out = in;
    if (!m_maker || !in) return 0;
    const IPImageDesc source = DescribeImage(in);
    // Both descriptors describe the same image, so the curve is applied in place and *out remains
    // the input, even after an error.
    IPImageDesc dest = DescribeImage(in);
    const int32_t result = m_maker->m_ip && m_maker->m_ip->GammaFuncEx
                               ? m_maker->m_ip->GammaFuncEx(&source, &dest, &m_maker->m_params)
                               : -1;
    if (result != 0) LogTrace("m_ip->GammaFunc error %d", result);
    LogTrace("CGamma::execute() end %d", 0);
    return 0;
}

}  // namespace orv
