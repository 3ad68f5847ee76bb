// The tone-curve step of pages and bands: one 256-entry table, made at Init
// from brightness, contrast and the PFS.ini keys by a maker chosen by the
// output type and "GammaVersion", applied through orvip.dll's GammaFuncEx.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"
#include "ToneCurves.h"

namespace orv {

// The abstract table maker: the table, its own orvip.dll binding and the
// parameter block that points at the table.
class CGammaCore {
public:
    virtual ~CGammaCore() { free_all(); }
    virtual int make_table(IOrvAlmanac* info) = 0;

    // Loads orvip.dll (-4433 when it cannot be loaded, -4500 without memory)
    // and fills the table with make_table.
    int set_up(IOrvAlmanac* info);
    // Frees the library holder and the table's storage.
    void free_all();

    std::vector<uint8_t> m_table;
    StepLibrary<COrvIPDll> m_ip;
    GammaParams m_params{};

protected:
    CGammaCore() = default;
    // The table's address for every channel (colour) or the first only.
    void point_tables(bool colour);
};

inline constexpr char kColourSection[] = "PFS_Color";
inline constexpr char kGraySection[] = "PFS_Gray";
inline constexpr char kDitherSection[] = "PFS_Dither";

// The colour, gray and dither tables: a tone curve from the maker's own
// section with the Z keys of its version; colour points all three channels
// at the table.
void MakeToneTable(tone::Curve curve, const char* section, bool secondVersion, IOrvAlmanac* info, uint8_t* table);
// The binary table, from [PFS_Bin]: the same in both versions.
void MakeBinaryTable(IOrvAlmanac* info, uint8_t* table);

template <tone::Curve curve, const char* section, bool secondVersion, bool colour>
class CToneGammaOf final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override {
        MakeToneTable(curve, section, secondVersion, info, m_table.data());
        point_tables(colour);
        return 0;
    }
};

// CBinaryGamma2 makes exactly the table of CBinaryGamma.
template <bool secondVersion>
class CBinaryGammaOf final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override {
        MakeBinaryTable(info, m_table.data());
        point_tables(false);
        return 0;
    }
};

// First version: contrast gain and offset, + 0.5 rounding.
using CColorGamma = CToneGammaOf<tone::Curve::First, kColourSection, false, true>;
using CGrayGamma = CToneGammaOf<tone::Curve::First, kGraySection, false, false>;
using CDitherGamma = CToneGammaOf<tone::Curve::First, kDitherSection, false, false>;
using CBinaryGamma = CBinaryGammaOf<false>;
// Second version: colour and gray with a toe of slope 1, no rounding.
using CColorGamma2 = CToneGammaOf<tone::Curve::SecondWithToe, kColourSection, true, true>;
using CGrayGamma2 = CToneGammaOf<tone::Curve::SecondWithToe, kGraySection, true, false>;
using CDitherGamma2 = CToneGammaOf<tone::Curve::Second, kDitherSection, true, false>;
using CBinaryGamma2 = CBinaryGammaOf<true>;

// The keys of one [PFS_Color], [PFS_Gray] or [PFS_Dither] section, with the
// Z keys of the version ("Z_..." first, "Z2_..." second); and [PFS_Bin].
tone::ToneKeys ReadToneKeys(const char* section, bool secondVersion);
tone::BinaryKeys ReadBinaryKeys();

class CGamma final : public COrvIPModule {
public:
    CGamma() : COrvIPModule("CGamma") {}
    ~CGamma() override;

    int32_t get_kind() override { return kKindGamma; }
    int Init(IOrvAlmanac* info) override;
    int UnInit() override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    // The maker in use, null when the output type has none.
    CGammaCore* maker() const { return m_maker; }

private:
    void drop_maker();

    CGammaCore* m_maker = nullptr;
};

}  // namespace orv
