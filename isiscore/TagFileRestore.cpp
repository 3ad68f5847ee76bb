// CISIS: restoring the tag values of a profile file, as PIX_TAG_RESTORE_FILE
// and the reset of all tags with a file of changed defaults do it.
#include <string>

#include "CoreConfig.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "TagAccess.h"
#include "TagCtrl.h"
#include "Tags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

namespace orv::core {

namespace {

using namespace orv::isis;

constexpr int kNoProfileValue = -1;

int ProfileInt(const std::string& section, const char* key, const std::string& file) {
    return static_cast<int>(GetPrivateProfileIntA(section.c_str(), key, kNoProfileValue, file.c_str()));
}

}  // namespace

void CISIS::ChooseProfilePlace(const char* section, const char* file, std::string* sectionName,
                               std::string* fileName) const {
    sectionName->clear();
    if (section) {
        *sectionName = section;
    } else if (m_services && m_services->GetProfileSection()) {
        *sectionName = m_services->GetProfileSection();
    }
    if (file) {
        *fileName = file;
    } else {
        *fileName = CoreConfig().DriverIniLocation();
        if (fileName->empty() && m_services && m_services->GetProfileFileName()) {
            *fileName = m_services->GetProfileFileName();
        }
    }
}

int CISIS::RestoreTagsFromFile(const char* section, const char* file, IOrvSDKDriverCCallBack* next) {
    // The driver module reads the flatbed's values under their own keys.
    const CFlatbedProfileScope flatbedProfile(this);
    if (m_feeder == nullptr) return isis::kOutOfMemory;

    const bool smp396 = CoreConfig().GetInt(kSmp396) != 0;
    std::string sectionName;
    std::string fileName;
    if (smp396) {
        LogTrace("SMP396 OnTagRestoreFile(%s, %s) start", section ? section : "", file ? file : "");
        sectionName = kChangeDefaultSection;
        fileName = CoreConfig().DefaultIniFile();
        LogTrace("SMP396 OnTagRestoreFile(%s, %s) end", sectionName.c_str(), fileName.c_str());
    } else {
        ChooseProfilePlace(section, file, &sectionName, &fileName);
    }
    const LONG sectionArg = static_cast<LONG>(reinterpret_cast<LONG_PTR>(sectionName.c_str()));
    const LONG fileArg = static_cast<LONG>(reinterpret_cast<LONG_PTR>(fileName.c_str()));
    // A file is taken whole or not at all: each side refuses a file it cannot
    // take whole and keeps its values; the feeder's values are saved first,
    // so that a file the driver module refuses takes the feeder's back too.
    LogTagResult(m_feeder->DrvSend(PIX_TAG_SAVE_VALUE, 0, 0), kTagHandlerFile, __LINE__);
    int result = m_feeder->DrvSend(PIX_TAG_RESTORE_FILE, sectionArg, fileArg);
    LogTagResult(result, kTagHandlerFile, __LINE__);
    if (result == 0 && next) {
        result = next->HandleMessage(PIX_TAG_RESTORE_FILE, sectionArg, fileArg);
        LogTagResult(result, kTagHandlerFile, __LINE__);
    }
    LogTagResult(m_feeder->DrvSend(result == 0 ? PIX_TAG_FLUSH_VALUE : PIX_TAG_RESTORE_VALUE, 0, 0), kTagHandlerFile,
                 __LINE__);
    if (result != 0) return kBadArgument;

    const CTagTarget feeder = CTagTarget::Feeder(m_feeder);
    const CTagTarget driver = CTagTarget::Driver(m_adapter ? m_adapter->AsDriver() : nullptr);
    if (CoreConfig().GetInt(kSmp417) != 0 && IsTwainBridgeLoaded()) {
        LogTrace("[SMP417]DocumentPlace --> Auto");
        DeviceSetLong(driver, TAG_DOCUMENT_PLACE, kPlaceValueAutomatic);
    }
    SetDocumentPlace(PlaceOfDocumentPlace(DeviceGetLong(driver, TAG_DOCUMENT_PLACE, 0, 0)));

    const bool scanningOption = CoreConfig().GetInt(kScanningOption) != 0;
    if ((IsEarlierUnitLoaded() || scanningOption) && IsHostCorePairLoaded()) {
        const int scanAhead = ProfileInt(sectionName, kScanAheadKey, fileName);
        if (scanAhead >= 0) DeviceSetLong(feeder, TAG_SCANAHEAD, scanAhead);
    }
    if (IsTwainBridgeLoaded() && scanningOption && IsHostCorePairLoaded()) {
        const int scanMode = ProfileInt(sectionName, kTwainScanModeKey, fileName);
        if (scanMode >= 0) DeviceSetLong(feeder, TAG_TWAIN_SCANMODE, scanMode);
    }
    if (smp396) DeviceSetLong(feeder, TAG_SCANAHEAD, 1);
    return 0;
}

}  // namespace orv::core
