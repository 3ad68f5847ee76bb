/*
 * Lets code that holds the page's store ask whether the scan was cancelled. The constructor hands
 * the store a flag object whose get_long() asks the driver afresh, and the destructor replaces it
 * with null. The flag holds no reference to the driver and the loan none to the store, so both
 * must outlive the loan.
 */
#include "CancelLoan.h"

#include <new>

#include "TagAccess.h"
#include "orv/OrvImage.h"

namespace glassbed {

namespace {

// Non-zero once the application cancelled or stopped; asked anew each time.
class CKitCancelFlag final : public orv::IOrvLongData {
public:
    explicit CKitCancelFlag(IUnknown* driver) : m_driver(driver) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, orv::IID_IOrvLongData)) return E_NOINTERFACE;
        *out = static_cast<orv::IOrvLongData*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_refs);
        if (left == 0) delete this;
        return ULONG(left);
    }
    int32_t STDMETHODCALLTYPE get_long() override { return KitCancelRequested(m_driver) ? 1 : 0; }
    void STDMETHODCALLTYPE set_long(int32_t) override {}

private:
    ~CKitCancelFlag() = default;

    IUnknown* m_driver;
    LONG m_refs = 1;
};

}  // namespace

CCancelLoan::CCancelLoan(orv::IOrvInformationStore* store, IUnknown* driver) {
    if (!store || !driver) return;
    auto* flag = new (std::nothrow) CKitCancelFlag(driver);
    if (!flag) return;
    // Remembered only when the store took the flag, so the destructor leaves a refusing store
    // alone.
    if (store->set_information(orv::INFO_CANCEL, flag) == 0) m_store = store;
    // Drops the creator's reference that m_refs started with; if the store took none, the flag is
    // deleted here.
    flag->Release();
}

CCancelLoan::~CCancelLoan() {
    if (m_store) m_store->set_information(orv::INFO_CANCEL, nullptr);
}

}  // namespace glassbed
