// The emulation's driver object on Windows: Glassbed.dll found by its bare
// name (the program's own folder first) and its live WIA driver object.
#pragma once

#include <windows.h>

#include "ScannerInterface.h"
#include "orv/WiaFlatbed.h"

namespace wiahost {

class CGlassbedDriver : public IWiaDriver, public IWiaDriverLoader {
public:
    ~CGlassbedDriver() override { Unload(); }

    IWiaDriver* Load(const char* portName) override;
    void Unload() override;

    void GetScannerInfo(orv::ORVWIASCANNERINFO16* info) override;
    int32_t SetScanParam(orv::ORVWIASCANPARAM* param) override;
    int32_t Scan(std::unique_ptr<IPageImage>* page) override;

private:
    HMODULE m_module = nullptr;
    orv::IOrvFlatbedDriverEx* m_pDriver = nullptr;
};

}  // namespace wiahost
