#include "ChkAppDll.h"

#include <memory>
#include <new>

#include "InfoLog.h"

namespace orv::core {

int32_t CChkAppDll::resolve() {
    return bind(GetApplicationInformationExA, "GetApplicationInformationExA") ? 0 : LastErrorAsHresult();
}

int32_t ReadApplicationInformation(const char* feederScannerName, AppInfoField field) {
    std::unique_ptr<CChkAppDll> holder(new (std::nothrow) CChkAppDll());
    if (holder == nullptr) return 0;
    int32_t hr = holder->load();
    if (hr < 0) {
        LogError("CheckAppDll->load() failed 0x%x", static_cast<unsigned>(hr));
        return 0;
    }
    std::unique_ptr<ORVAPPINFO> record(new (std::nothrow) ORVAPPINFO());
    if (record == nullptr) return 0;
    record->size = kAppInfoSize;
    if (holder->GetApplicationInformationExA) {
        holder->GetApplicationInformationExA(feederScannerName ? feederScannerName : "", record.get());
    }
    return field == AppInfoField::Margin ? static_cast<int32_t>(record->margin) : record->batch_separation;
}

}  // namespace orv::core
