// Holders of the libraries the core loads from its own folder for the life of
// a driver instance; deleting a holder frees its library.
#pragma once

#include <string>

#include "OrvDll.h"
#include "orv/IsisCore.h"

namespace orv::core {

constexpr HRESULT kFactoryNotResolved = static_cast<HRESULT>(0x8007007F);

// A library named by a file name inside the core's own folder.
class COwnFolderDll : public COrvDll {
public:
    explicit COwnFolderDll(std::string fileName) : m_fileName(std::move(fileName)) {}
    const char* dll_path(char* buffer) override;

private:
    std::string m_fileName;
};

class CGlassbedDll : public COwnFolderDll {
public:
    CGlassbedDll() : COwnFolderDll("Glassbed.dll") {}
    int32_t resolve() override;
    HRESULT CreateGlassbed(IOrvGlassbed** out) { return m_create ? m_create(out) : kFactoryNotResolved; }

private:
    CreateGlassbedFn m_create = nullptr;
};

class CHopperDll : public COwnFolderDll {
public:
    CHopperDll() : COwnFolderDll("Hopper.dll") {}
    int32_t resolve() override;
    HRESULT CreateHopper(IOrvHopper** out) { return m_create ? m_create(out) : kFactoryNotResolved; }

private:
    CreateHopperFn m_create = nullptr;
};

// The settings UI library that [PFS] "UIModuleName" names.
class CUICtrlDll : public COwnFolderDll {
public:
    CUICtrlDll();
    int32_t resolve() override;
    HRESULT CreateUICtrl(IOrvUICtrl** out) { return m_create ? m_create(out) : kFactoryNotResolved; }

private:
    CreateUICtrlFn m_create = nullptr;
};

}  // namespace orv::core
