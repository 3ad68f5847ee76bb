// The strategies behind COrvDeskew and CAutoSizeAndDeskew.
#pragma once

#include <cstdint>

#include "DeskewSteps.h"
#include "ImageLibraries.h"
#include "StepLibrary.h"

namespace orv {

// Slant removal by quillet.dll (or by pipit.exe when no destination can be
// made here), then the paper area cut out: in place within the frame (plain
// deskew) or compacted to the area's size (auto size and deskew).
class CNormalDeskewBase {
public:
    int32_t deskew_slice() const { return m_deskewSlice; }
    int32_t auto_size_slice() const { return m_autoSizeSlice; }

protected:
    int init(const char* className);
    int run(IOrvImage*& in, IOrvImage** out, bool compact, IOrvInformationStore* store);

    StepLibrary<CQuilletDll> m_dll;  // null when quillet.dll did not load
    int32_t m_deskewSlice = 128;
    int32_t m_autoSizeSlice = 50;
    StepLibrary<COrvIPDll> m_ip;

};

class CNormalDeskew final : public IDeskew, public CNormalDeskewBase {
public:
    int Init(IOrvAlmanac*) override { return init("CNormalDeskew"); }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

class CNormalAutoSizeAndDeskew final : public IAutoSizeAndDeskew, public CNormalDeskewBase {
public:
    int Init(IOrvAlmanac*) override { return init("CNormalAutoSizeAndDeskew"); }
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;
};

// Rotation by contents through orvip.dll's RotateImage into a new image of
// the page's size; the page passes unchanged when that does not work.
class CContentsDeskew final : public IDeskew {
public:
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    StepLibrary<COrvIPDll> m_ip;
};

// Contents deskew, then auto size on its result.
class CAutoSizeAndContentsDeskew final : public IAutoSizeAndDeskew {
public:
    int Init(IOrvAlmanac* info) override;
    int execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore* store) override;

private:
    CAutoSize m_autoSize;
    CContentsDeskew m_deskew;
};

// The rotation record as the contents deskew fills it; the extension and its
// data are the caller's.
void FillRotateImageParams(IOrvImage* source, IOrvImage* dest, RotateImageExtension* extension,
                           RotateImageExtensionData* data, RotateImageParams* params);

}  // namespace orv
