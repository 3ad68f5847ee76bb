// The emulation of the earlier model's SCSI commands over the WIA driver
// object: SET WINDOW becomes its scan record, SCAN a whole page, READ(10)
// hands the page out piece by piece. Portable: the driver object and its
// library are reached through IWiaDriverLoader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "orv/WiaFlatbed.h"
#include "orv/WiaPipe.h"

namespace wiahost {

// A page the driver object scanned; released when the object is destroyed.
struct IPageImage {
    virtual ~IPageImage() = default;
    virtual const uint8_t* Data() = 0;  // the first line
    virtual uint32_t Length() = 0;      // lines
    virtual uint32_t Sync() = 0;        // bytes per line
};

// The live WIA driver object.
struct IWiaDriver {
    virtual ~IWiaDriver() = default;
    virtual void GetScannerInfo(orv::ORVWIASCANNERINFO16* info) = 0;
    virtual int32_t SetScanParam(orv::ORVWIASCANPARAM* param) = 0;  // HRESULT
    virtual int32_t Scan(std::unique_ptr<IPageImage>* page) = 0;    // HRESULT
};

// Loads the library and makes and initialises the driver object.
struct IWiaDriverLoader {
    virtual ~IWiaDriverLoader() = default;
    // Null (with the failure logged) when any step fails; what was loaded stays
    // until Unload.
    virtual IWiaDriver* Load(const char* portName) = 0;
    // Uninit and release of the driver object, then the library; each when present.
    virtual void Unload() = 0;
};

// Results: orv::scsiemu::kGood, kCheckCondition (sense set), kRefused.
class IScanner {
public:
    virtual bool LoadResource(const char* portName) = 0;
    virtual void UnloadResource() = 0;
    virtual int ExecOut(const uint8_t* cdb, const uint8_t* data, uint32_t length) = 0;
    virtual int ExecIn(const uint8_t* cdb, uint8_t* data, uint32_t length) = 0;
    virtual int ExecNone(const uint8_t* cdb, int cdbLength) = 0;
    virtual bool GetSense(uint8_t* destination, uint32_t length) = 0;
    virtual ~IScanner() = default;
    virtual int ModeSelect(const uint8_t* cdb, const uint8_t* data, uint32_t length) = 0;
    virtual int Scan(const uint8_t* cdb, const uint8_t* data, uint32_t length) = 0;
    virtual int SetWindow(const uint8_t* cdb, const uint8_t* data, uint32_t length) = 0;
    virtual int VendorCommandD6(const uint8_t* cdb, const uint8_t* data, uint32_t length) = 0;
    virtual int RequestSense(const uint8_t* cdb, uint8_t* data, uint32_t length) = 0;
    virtual int Inquiry(const uint8_t* cdb, uint8_t* data, uint32_t length) = 0;
    virtual int Read10(const uint8_t* cdb, uint8_t* data, uint32_t length) = 0;
    virtual int TestUnitReady(const uint8_t* cdb, int cdbLength) = 0;
    virtual int ObjectPosition(const uint8_t* cdb, int cdbLength) = 0;
};

class CScannerInterface : public IScanner {
public:
    explicit CScannerInterface(IWiaDriverLoader& loader);
    ~CScannerInterface() override;
    CScannerInterface(const CScannerInterface&) = delete;
    CScannerInterface& operator=(const CScannerInterface&) = delete;

    bool LoadResource(const char* portName) override;
    void UnloadResource() override;
    int ExecOut(const uint8_t* cdb, const uint8_t* data, uint32_t length) override;
    int ExecIn(const uint8_t* cdb, uint8_t* data, uint32_t length) override;
    int ExecNone(const uint8_t* cdb, int cdbLength) override;
    bool GetSense(uint8_t* destination, uint32_t length) override;

    int ModeSelect(const uint8_t* cdb, const uint8_t* data, uint32_t length) override;
    int Scan(const uint8_t* cdb, const uint8_t* data, uint32_t length) override;
    int SetWindow(const uint8_t* cdb, const uint8_t* data, uint32_t length) override;
    int VendorCommandD6(const uint8_t* cdb, const uint8_t* data, uint32_t length) override;
    int RequestSense(const uint8_t* cdb, uint8_t* data, uint32_t length) override;
    int Inquiry(const uint8_t* cdb, uint8_t* data, uint32_t length) override;
    int Read10(const uint8_t* cdb, uint8_t* data, uint32_t length) override;
    int TestUnitReady(const uint8_t* cdb, int cdbLength) override;
    int ObjectPosition(const uint8_t* cdb, int cdbLength) override;

    bool loaded() const { return m_pDriver != nullptr; }
    bool page_held() const { return m_page != nullptr; }
    uint32_t read_offset() const { return m_offset; }

private:
    int IllegalRequest(uint8_t code);
    void ResetSense();

    IWiaDriverLoader& m_loader;
    IWiaDriver* m_pDriver = nullptr;  // owned by the loader
    std::unique_ptr<IPageImage> m_page;
    uint32_t m_offset = 0;
    uint8_t m_sense[14]{};
};

}  // namespace wiahost
