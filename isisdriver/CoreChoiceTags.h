// The driver tags whose choices or values come from the ISIS core or are
// computed by the driver: the seven tags with kept choice lists, Feeder,
// Config_1, PlatenLength and FlatbedScannerID.
#pragma once

#include <climits>
#include <cstdint>
#include <mutex>
#include <string>

#include "CoreChoiceCache.h"
#include "DriverTag.h"
#include "StockTags.h"

namespace orv::pxn {

// The tags that drop their kept lists when the side changes.
class ISideList {
public:
    virtual void DropSideList() = 0;

protected:
    ~ISideList() = default;
};

// A tag whose choices are the core's list while it has one, else the fallback.
template <typename Base>
class CCoreListTagC : public CDriverTagC<Base>, public ISideList {
public:
    template <typename... Args>
    CCoreListTagC(SDK_DRIVERC* driver, const DriverTagRow& row, CoreChoiceKind kind, CoreChoiceSource source,
                  kit::SDKDriverBaseC* kitDriver, Args&&... args)
        : CDriverTagC<Base>(driver, row, kitDriver, std::forward<Args>(args)...), m_cache(kind, source) {}

    SDKChoiceC* GetChoiceList() override;
    void DropSideList() override { m_cache.Drop(); }

protected:
    // Without the core's list: the kit's stock choices.
    virtual SDKChoiceC* Fallback() { return Base::GetChoiceList(); }

private:
    CCoreChoiceCache m_cache;
};

using CCoreLongTagC = CCoreListTagC<kit::SDKStdTagLongC>;
using CCoreAsciiTagC = CCoreListTagC<kit::SDKStdTagAsciiC>;

// DocumentPlace (2177): without the core's list every value is allowed.
class CDocumentPlaceTag : public CCoreLongTagC {
public:
    CDocumentPlaceTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    // The place the kit stores (the core's lists are that place's), or
    // kNoStoredPlace; never the default, which asks the lists again.
    int32_t StoredPlace() { return StoredLong(0, kNoStoredPlace); }
    static constexpr int32_t kNoStoredPlace = INT32_MIN;

protected:
    SDKChoiceC* Fallback() override;
};

// ScanAhead (1293): without the core's list {0, 1}, default 0.
class CScanAheadTag : public CCoreLongTagC {
public:
    CScanAheadTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);

protected:
    SDKChoiceC* Fallback() override;
};

// ScanType (1300): the hook's fifth operation (the core does not offer one).
class CScanTypeTag : public CCoreLongTagC {
public:
    CScanTypeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
};

// PageSize (1294) and DefaultPageSize (1538): the core's page sizes.
class CPageSizeTag : public CCoreAsciiTagC {
public:
    CPageSizeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
};

class CDefaultPageSizeTag : public CCoreAsciiTagC {
public:
    CDefaultPageSizeTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
};

// XResolution (282): the core's resolutions, shown as "%d dpi".
class CXResolutionTag : public CCoreListTagC<kit::SDKStdTagRatC> {
public:
    CXResolutionTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    const char* GetChoiceText(int i) override;
};

// PageSizeUI (no number): the page sizes for the kit's dialogs; a choice made
// here is written through to PageSize.
class CPageSizeUITag : public CCoreListTagC<kit::SDKTagAsciiC> {
public:
    CPageSizeUITag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    void SetAsciiValue(const char* text) override;

protected:
    SDKChoiceC* Fallback() override;
};

// Feeder (1283): reads as the core adjusts the stored value.
class CFeederTag : public CDriverTagC<kit::SDKStdTagLongC> {
public:
    CFeederTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    int32_t GetLongValue(int i) override;
};

// Config_1 (1537): the scanner's full name while the kit's own-name flag holds.
class CConfig1Tag : public CDriverTagC<kit::SDKStdConfig1C> {
public:
    CConfig1Tag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    SDKChoiceC* GetChoiceList() override;
    const char* GetChoiceText(int i) override;
    // Forgets the kept full name (InitSTI: another device may answer now).
    void ClearFullName();

private:
    // The kept full name, fetched when empty; false without scanner information.
    bool FullName(std::string* name);
    std::mutex m_lock;
    std::string m_fullName;
};

// PlatenLength (1291): the platen's length in pixels at the current YResolution.
class CPlatenLengthTag : public CDriverTagC<kit::SDKTagLongC> {
public:
    CPlatenLengthTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    SDKChoiceC* GetChoiceList() override;
};

// FlatbedScannerID (1989): from the module's string 129.
class CFlatbedScannerIDTag : public CDriverTagC<kit::SDKTagAsciiC> {
public:
    CFlatbedScannerIDTag(SDK_DRIVERC* driver, const DriverTagRow& row, kit::SDKDriverBaseC* kitDriver);
    std::string GetAsciiValue() override;
};

// The flatbed's longest scan, 20400/1200 inch, reduced.
extern const Rational kMaxScanLength;

}  // namespace orv::pxn
