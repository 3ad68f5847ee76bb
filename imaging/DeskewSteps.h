// The page steps that straighten a skewed page and cut it to the paper:
// COrvDeskew (value 10), CAutoSize (value 8) and CAutoSizeAndDeskew (both).
// The deskewing steps delegate to a strategy chosen at Init from value 10:
// below 2 slant removal by quillet.dll, 2 or more rotation by contents
// through orvip.dll.
#pragma once

#include <cstdint>

#include "ImageLibraries.h"
#include "StepLibrary.h"
#include "OrvIPModule.h"

namespace orv {

class IDeskew {
public:
    virtual ~IDeskew() = default;
    virtual int Init(IOrvAlmanac* info) = 0;
    virtual void UnInit() {}
    virtual int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) = 0;
};

class IAutoSizeAndDeskew {
public:
    virtual ~IAutoSizeAndDeskew() = default;
    virtual int Init(IOrvAlmanac* info) = 0;
    virtual void UnInit() {}
    virtual int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) = 0;
};

// Value 10 of 2 or more rotates by contents.
bool IsContentsDeskew(IOrvAlmanac* info);

// [PFS] "DeskewSlice" (default 128) and "AutoSizeSlice" (default 50), each
// clamped to 0..255.
int32_t ReadDeskewSlice();
int32_t ReadAutoSizeSlice();

// The paper area that DetectWidth finds in the image, cut to the image. False
// (logged "m_ip->DetectWidth error(1)" or "(2)") when there is none.
struct PaperArea {
    int32_t x = 0, y = 0, width = 0, length = 0;
};
bool DetectPaper(COrvIPDll* ip, IOrvImage* image, int32_t slice, PaperArea* area);

class CAutoSize final : public COrvIPModule {
public:
    CAutoSize() : COrvIPModule("CAutoSize") {}

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    int32_t slice() const { return m_slice; }

private:
    StepLibrary<COrvIPDll> m_ip;
    int32_t m_slice = 50;
};

class COrvDeskew final : public COrvIPModule {
public:
    COrvDeskew() : COrvIPModule("COrvDeskew") {}
    ~COrvDeskew() override { delete m_strategy; }

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    IDeskew* strategy() const { return m_strategy; }

private:
    IDeskew* m_strategy = nullptr;
};

class CAutoSizeAndDeskew final : public COrvIPModule {
public:
    CAutoSizeAndDeskew() : COrvIPModule("CAutoSizeAndDeskew") {}
    ~CAutoSizeAndDeskew() override { delete m_strategy; }

    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

    IAutoSizeAndDeskew* strategy() const { return m_strategy; }

private:
    IAutoSizeAndDeskew* m_strategy = nullptr;
};

}  // namespace orv
