// The two ink-colour steps of pages that leave as gray or black-and-white:
// CDropOut removes one ink colour (value 15), CEnhanceColor darkens it
// (value 16); 1 red, 2 green, 3 blue, any other value a custom choice that
// changes nothing. Each holds one stateless strategy per ink.
#pragma once

#include "ColourRules.h"
#include "OrvIPModule.h"

namespace orv {

class CNormalDropOut {
public:
    virtual ~CNormalDropOut() = default;
    virtual int Init(IOrvAlmanac*) { return 0; }
    virtual void apply(IOrvImage* image) = 0;
};

class CNormalEnhanceColor {
public:
    virtual ~CNormalEnhanceColor() = default;
    virtual int Init(IOrvAlmanac*) { return 0; }
    virtual void apply(IOrvImage* image) = 0;
};

// Width pixels of three bytes on every line of a 24-bit image.
void ApplyToColourPixels(IOrvImage* image, void (*rule)(colour::Ink, uint8_t*), colour::Ink ink);

template <colour::Ink ink>
class CNormalDropOutOf final : public CNormalDropOut {
public:
    void apply(IOrvImage* image) override { ApplyToColourPixels(image, colour::DropOutPixel, ink); }
};

template <colour::Ink ink>
class CNormalEnhanceColorOf final : public CNormalEnhanceColor {
public:
    void apply(IOrvImage* image) override { ApplyToColourPixels(image, colour::EnhancePixel, ink); }
};

using CNormalDropOutRed = CNormalDropOutOf<colour::Ink::Red>;
using CNormalDropOutGreen = CNormalDropOutOf<colour::Ink::Green>;
using CNormalDropOutBlue = CNormalDropOutOf<colour::Ink::Blue>;
using CNormalDropOutCustom = CNormalDropOutOf<colour::Ink::Custom>;
using CNormalEnhanceColorRed = CNormalEnhanceColorOf<colour::Ink::Red>;
using CNormalEnhanceColorGreen = CNormalEnhanceColorOf<colour::Ink::Green>;
using CNormalEnhanceColorBlue = CNormalEnhanceColorOf<colour::Ink::Blue>;
using CNormalEnhanceColorCustom = CNormalEnhanceColorOf<colour::Ink::Custom>;

// One step over one strategy kind, chosen at Init from one scan-information value.
template <typename Strategy>
class CInkStep : public COrvIPModule {
public:
    ~CInkStep() override { delete m_strategy; }

    int Init(IOrvAlmanac* info) override;
    int UnInit() override {
        delete m_strategy;
        m_strategy = nullptr;
        return 0;
    }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) override {
        *out = in;
        if (in && m_strategy) m_strategy->apply(in);
        return 0;
    }

protected:
    CInkStep(const char* name, int32_t key) : COrvIPModule(name), m_key(key) {}

private:
    int32_t m_key;
    Strategy* m_strategy = nullptr;
};

class CDropOut final : public CInkStep<CNormalDropOut> {
public:
    CDropOut() : CInkStep("CDropOut", AV_DROP_OUT) {}
};

class CEnhanceColor final : public CInkStep<CNormalEnhanceColor> {
public:
    CEnhanceColor() : CInkStep("CEnhanceColor", AV_ENHANCE_COLOR) {}
};

}  // namespace orv
