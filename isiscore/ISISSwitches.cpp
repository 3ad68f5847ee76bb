// CISIS: the two feeder settings that particular calling applications need
// changed before a batch (and after the settings dialogs): batch separation
// under the TWAIN bridge, and the feeder's margin.
#include "ChkAppDll.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "TagAccess.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "SourceName.h"

namespace orv::core {

namespace {
constexpr LONG kPlaceFeederTagValue = 2;  // tag 2177: fixed to the feeder

// Sets one feeder tag; a failure (a missing feeder as -4433) is only logged.
void SetFeederLong(IOrvHopper* feeder, WORD tag, LONG value) {
    int result = feeder ? feeder->DrvSend(isis::PIX_TAG_SET_LONG, tag, value) : isis::kBadArgument;
    if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, __LINE__);
}
}  // namespace

int32_t CISIS::AskApplication(int field) {
    const char* feederScannerName = m_adapter ? m_adapter->GetInformationString(ORV_INFO_FEEDER_SCANNER_NAME) : "";
    return ReadApplicationInformation(feederScannerName, static_cast<AppInfoField>(field));
}

void CISIS::Switch_BatchSep() {
    if (!IsTwainBridgeLoaded()) return;
    // An application that separates batches itself keeps the feeder's setting.
    if (AskApplication(static_cast<int>(AppInfoField::BatchSeparation)) > 0) return;
    LogTrace("Switch_BatchSep() start");
    SetFeederLong(m_feeder, isis::TAG_DETECTJOBSEP, 0);
    LogTrace("Switch_BatchSep() end");
}

void CISIS::Switch_Margin(int mode) {
    LONG place = m_adapter ? DriverGetLong(m_adapter->AsDriver(), isis::TAG_DOCUMENT_PLACE, 0) : 0;
    if (place != kPlaceFeederTagValue) {
        if (AskApplication(static_cast<int>(AppInfoField::Margin)) == 0) return;
        LogTrace("Switch_Margin() start");
        SetFeederLong(m_feeder, isis::TAG_MARGIN, 0);
        LogTrace("Switch_Margin() end");
    } else if (mode == kSwitchAfterDialog) {
        SetFeederLong(m_feeder, isis::TAG_MARGIN, 1);
    }
}

}  // namespace orv::core
