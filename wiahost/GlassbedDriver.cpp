/*
 * Loads Glassbed.dll at run time and passes scanner calls on to the driver object its factory
 * makes. Load has to succeed before GetScannerInfo, SetScanParam or Scan, since these use the
 * object without a null check, and Unload ends that period. A page from Scan wraps an image the
 * library made, so it must be dropped before Unload frees the library.
 */
#include "GlassbedDriver.h"

#include "HostLog.h"

namespace wiahost {

namespace {

// A page the driver object made; one reference, dropped with the object.
class CPageImage : public IPageImage {
public:
    explicit CPageImage(orv::IOrvImage* image) : m_image(image) {}
    ~CPageImage() override { m_image->Release(); }
    const uint8_t* Data() override { return m_image->get_data(); }
    uint32_t Length() override { return static_cast<uint32_t>(m_image->get_length()); }
    uint32_t Sync() override { return static_cast<uint32_t>(m_image->get_sync()); }

private:
    orv::IOrvImage* m_image;
};

}  // namespace

IWiaDriver* CGlassbedDriver::Load(const char* portName) {
    // The failure returns below release nothing themselves: module and object stay in the members
    // until Unload, which the destructor also runs.
    m_module = LoadLibraryA("Glassbed.dll");
    if (m_module == nullptr) {
        LogMessage("CScannerInterface::LoadResource error : LoadLibrary");
        return nullptr;
    }
    auto create = reinterpret_cast<orv::CreateFlatbedDriverExFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "CreateFlatbedDriverEx")));
    if (create == nullptr) {
        LogMessage("CScannerInterface::LoadResource error : GetProcAddress");
        return nullptr;
    }
    // The live driver object, never the simulator.
    if (create(&m_pDriver, FALSE) < 0 || m_pDriver == nullptr) {
        LogMessage("CScannerInterface::LoadResource error : lpCreateFlatbedDriverEx");
        return nullptr;
    }
    if (m_pDriver->Init(portName) < 0) {
        LogMessage("CScannerInterface::LoadResource error : m_pDriver->Init");
        return nullptr;
    }
    return this;
}

void CGlassbedDriver::Unload() {
    if (m_pDriver) {
        // Uninit and Release run code inside the library, so they must come before FreeLibrary.
        // Clearing both members makes a second call harmless.
        m_pDriver->Uninit();
        m_pDriver->Release();
        m_pDriver = nullptr;
    }
    if (m_module) {
        FreeLibrary(m_module);
        m_module = nullptr;
    }
}

void CGlassbedDriver::GetScannerInfo(orv::ORVWIASCANNERINFO16* info) {
    m_pDriver->get_scannerinfo(reinterpret_cast<orv::ORVWIASCANNERINFO*>(info));
}

int32_t CGlassbedDriver::SetScanParam(orv::ORVWIASCANPARAM* param) { return m_pDriver->set_scanparam(param); }

int32_t CGlassbedDriver::Scan(std::unique_ptr<IPageImage>* page) {
    orv::IOrvImage* image = nullptr;
    const HRESULT hr = m_pDriver->scan(&image);
    // An image is wrapped even when hr reports failure, so that its reference is released with the
    // page.
    if (image) page->reset(new CPageImage(image));
    return hr;
}

}  // namespace wiahost
