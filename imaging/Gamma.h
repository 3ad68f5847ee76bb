// The tone-curve step of pages and bands: one 256-entry table, made at Init
// from brightness, contrast and the PFS.ini keys by a maker chosen by the
// output type and "GammaVersion", applied through orvip.dll's GammaFuncEx.
#pragma once

#include <cstdint>
#include <vector>

#include "ImageLibraries.h"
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
    COrvIPDll* m_ip = nullptr;
    GammaParams m_params{};

protected:
    CGammaCore() = default;
    // The table's address for every channel (colour) or the first only.
    void point_tables(bool colour);
};

// First version: colour, gray and dither tables (contrast gain and offset,
// + 0.5 rounding); binary tables are the same in both versions.
class CColorGamma final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CGrayGamma final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CBinaryGamma final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CDitherGamma final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
// Second version.
class CColorGamma2 final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CGrayGamma2 final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CBinaryGamma2 final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};
class CDitherGamma2 final : public CGammaCore {
public:
    int make_table(IOrvAlmanac* info) override;
};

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
