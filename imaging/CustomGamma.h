// The tone step when the application supplies its own tables (value 11): a
// copy of the gray table, or of the red, green and blue tables, made at Init
// and applied in place.
#pragma once

#include <cstdint>

#include "OrvIPModule.h"

namespace orv {

class CNormalCustomGamma {
public:
    virtual ~CNormalCustomGamma() = default;
    virtual void apply(IOrvImage* image) = 0;
    // 0, or -4433 when the scan information hands out no table (a
    // forwarding one answers null after a pipe error).
    virtual int Init(IOrvAlmanac* info) = 0;
};

// Every byte of the buffer, padding included, through the table.
class CNormalCustomGammaGray final : public CNormalCustomGamma {
public:
    void apply(IOrvImage* image) override;
    int Init(IOrvAlmanac* info) override;

private:
    uint8_t m_table[256] = {};
};

// Width pixels per line: red, green and blue bytes through their tables.
class CNormalCustomGammaColor final : public CNormalCustomGamma {
public:
    void apply(IOrvImage* image) override;
    int Init(IOrvAlmanac* info) override;

private:
    uint8_t m_red[256] = {};
    uint8_t m_green[256] = {};
    uint8_t m_blue[256] = {};
};

class CCustomGamma final : public COrvIPModule {
public:
    CCustomGamma() : COrvIPModule("CCustomGamma") {}
    ~CCustomGamma() override { delete m_strategy; }

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    CNormalCustomGamma* m_strategy = nullptr;
};

}  // namespace orv
