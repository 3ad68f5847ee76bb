#include "ChkAppDll.h"

#include <memory>
#include <new>

#include "InfoLog.h"

namespace orv::core {

int32_t CChkAppDll::resolve() {
    return bind(GetApplicationInformationExA, "GetApplicationInformationExA") ? 0 : LastErrorAsHresult();
}

namespace {

// Every batch asks the library, and a library loaded and freed again does not
// give all its memory back (tens of KB a batch over a long run): once loaded
// it stays for the process. A load that fails is tried again next time.
CChkAppDll* LoadedChkApp() {
    static CChkAppDll* volatile loaded = nullptr;
    if (CChkAppDll* held = loaded) return held;
    std::unique_ptr<CChkAppDll> holder(new (std::nothrow) CChkAppDll());
    if (holder == nullptr) return nullptr;
    const int32_t hr = holder->load();
    if (hr < 0) {
        LogError("CheckAppDll->load() failed 0x%x", static_cast<unsigned>(hr));
        return nullptr;
    }
    // Two first calls at once: one holder stays, the other is freed.
    void* const before = InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&loaded),
                                                           holder.get(), nullptr);
    if (before != nullptr) return static_cast<CChkAppDll*>(before);
    return holder.release();
}

}  // namespace

int32_t ReadApplicationInformation(const char* feederScannerName, AppInfoField field) {
    CChkAppDll* holder = LoadedChkApp();
    if (holder == nullptr) return 0;
    std::unique_ptr<ORVAPPINFO> record(new (std::nothrow) ORVAPPINFO());
    if (record == nullptr) return 0;
    record->size = kAppInfoSize;
    if (holder->GetApplicationInformationExA) {
        holder->GetApplicationInformationExA(feederScannerName ? feederScannerName : "", record.get());
    }
    return field == AppInfoField::Margin ? static_cast<int32_t>(record->margin) : record->batch_separation;
}

}  // namespace orv::core
