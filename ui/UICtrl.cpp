/*
 * Serves dialog requests over one driver: Init takes the driver and its information interface, and
 * the show methods then build a dialog around this object and turn its end into a result code.
 * ShowUI first copies the caller's block into m_stored, which the dialogs and GetInformation read
 * afterwards. Modal dialogs live on the stack for the length of the call, while a modeless one is
 * kept in m_modeless until it is replaced or the object goes. The calls that do real work run
 * inside GuardedIsis, and the show calls also switch to this module's state.
 */
#include "UICtrl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "InfoLog.h"
#include "AreaDialog.h"
#include "MainDlg.h"
#include "MoreDlg.h"
#include "mfc/Exceptions.h"
#include "mfc/ModuleState.h"
#include "orv/IsisErrors.h"
#include "orv/EntryGuard.h"

namespace orv::ui {

namespace {

constexpr const char* kUnit = "UICtrl";
constexpr UINT32 kKindMain = 0;
constexpr UINT32 kKindMore = 1;
// Bit of ShowAreaUI's flags: with it a cancelled dialog returns kCancelled, without it Cancel
// returns 0 just as OK does.
constexpr LONG kAreaCancelReported = 0x4;

}  // namespace

COrvUICtrl::COrvUICtrl() = default;

// The modeless dialog was built on this object, so it goes while the driver and information
// pointers are still held. ReleaseInfoLog gives back the log that CreateUICtrl acquired for this
// object.
COrvUICtrl::~COrvUICtrl() {
    m_help.reset();
    m_modeless.reset();
    if (m_information) m_information->Release();
    if (m_driver) m_driver->Release();
    ReleaseInfoLog();
}

HRESULT STDMETHODCALLTYPE COrvUICtrl::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // IUnknown is answered through the IOrvUICtrlEx base whichever interface is asked, since COM
    // compares that pointer to tell objects apart. The casts matter: the two bases have different
    // addresses within the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvUICtrl) || IsEqualIID(iid, IID_IOrvUICtrlEx)) {
        *out = static_cast<IOrvUICtrlEx*>(this);
    } else if (IsEqualIID(iid, IID_IOrvUICtrlInformation)) {
        *out = static_cast<IOrvUICtrlInformation*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE COrvUICtrl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG STDMETHODCALLTYPE COrvUICtrl::Release() {
    // The count is kept in a local because m_refs no longer exists once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

int STDMETHODCALLTYPE COrvUICtrl::Init(IOrvSDKDriverC2* driver) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        LogTrace("COrvUICtrl::Init() start");
        if (driver == nullptr) {
            LogError("error %d %s %d", kNullArgument, kUnit, __LINE__);
            return kNullArgument;
        }
        // The new reference is taken before the old one is dropped, so a second Init with the same
        // driver cannot release its last reference in between.
        driver->AddRef();
        if (m_driver) m_driver->Release();
        m_driver = driver;
        if (m_information) m_information->Release();
        m_information = nullptr;
        // QueryInterface hands over a reference of its own, which the next Init or the destructor
        // releases.
        const HRESULT hr = driver->QueryInterface(IID_IOrvCommonInformation, reinterpret_cast<void**>(&m_information));
        if (FAILED(hr) || m_information == nullptr) {
            m_information = nullptr;
            LogError("error 0x%x %s %d", static_cast<unsigned>(hr), kUnit, __LINE__);
            return hr == E_OUTOFMEMORY ? isis::kOutOfMemory : isis::kBadArgument;
        }
        m_help.reset();
        m_help.reset(new (std::nothrow) CHelpCtrl());
        if (m_help == nullptr) {
            LogError("not enough memory %s %d", kUnit, __LINE__);
            return isis::kOutOfMemory;
        }
        LogTrace("COrvUICtrl::Init() end");
        return 0;
    });
}

void STDMETHODCALLTYPE COrvUICtrl::UnInit() {}

void COrvUICtrl::StoreBlock(const ORVUISHOWPARAM* block) {
    // A block of size 20 replaces only the first 20 bytes and the rest keeps its earlier content;
    // one of size 60 is cut to 48.
    const UINT32 bytes = std::min<UINT32>(block->size, kShowBlockBytes);
    std::memcpy(&m_stored, block, bytes);
}

// The dialogs' templates and strings are UI.dll's own, whoever calls.
int STDMETHODCALLTYPE COrvUICtrl::ShowUI(ORVUISHOWPARAM* block) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
        LogTrace("COrvUICtrl::ShowUI start");
        if (block == nullptr) return kNullArgument;
        int rc = 0;
        if (block->modal != 0) {
            // A modal request of another kind shows nothing and returns 0; a modeless request does
            // not look at the kind and gets the main dialog.
            if (block->dialog_kind == kKindMain) rc = ShowModalMain(block);
            else if (block->dialog_kind == kKindMore) rc = ShowModalMore(block);
        } else {
            rc = ShowModeless(block);
        }
        LogTrace("COrvUICtrl::ShowUI end %d", rc);
        return rc;
    });
}

int COrvUICtrl::ShowModalMain(const ORVUISHOWPARAM* block) {
    StoreBlock(block);
    CMainDlg dialog(this);
    // The dialog knows it runs modally, whatever the stored copy says: a
    // block too short to hold `modal` must still end on OK and Cancel.
    const INT_PTR end = dialog.RunModal(reinterpret_cast<HWND>(static_cast<UINT_PTR>(block->parent)));
    return end == IDCANCEL ? isis::kCancelled : 0;
}

int COrvUICtrl::ShowModalMore(const ORVUISHOWPARAM* block) {
    StoreBlock(block);
    CMoreDialog dialog(this);
    const INT_PTR end = dialog.RunModal(reinterpret_cast<HWND>(static_cast<UINT_PTR>(block->parent)));
    return end == IDCANCEL ? isis::kCancelled : 0;
}

int COrvUICtrl::ShowModeless(ORVUISHOWPARAM* block) {
    std::unique_ptr<CMainDlg> dialog(new (std::nothrow) CMainDlg(this));
    if (dialog == nullptr) {
        LogError("not enough memory %s %d", kUnit, __LINE__);
        return isis::kOutOfMemory;
    }
    // Stored before the window is created, because the dialog reads its request from the stored
    // copy.
    StoreBlock(block);
    // Clears an error left by earlier calls, so that what GetLastError gives below belongs to the
    // creation.
    SetLastError(0);
    HWND window = dialog->CreateModeless(reinterpret_cast<HWND>(static_cast<UINT_PTR>(block->parent)));
    if (window == nullptr) {
        const DWORD error = GetLastError();
        // Packs the Win32 error as an HRESULT: error 8 becomes 0x80070008.
        const int rc = error ? static_cast<int>(0x80070000u | (error & 0xFFFF)) : 0;
        LogError("error 0x%x %s %d", static_cast<unsigned>(rc), kUnit, __LINE__);
        return rc;
    }
    ShowWindow(window, SW_SHOW);
    // Goes into the caller's block only; the stored copy was made earlier and does not receive the
    // handle.
    block->dialog_window = static_cast<UINT32>(reinterpret_cast<UINT_PTR>(window));
    // Replaces and destroys the dialog object of an earlier modeless request. On the failed paths
    // above, that earlier one stays and the new one is destroyed on return.
    m_modeless = std::move(dialog);
    return 0;
}

// The scan area dialog over this object's driver. The preview's window
// classes may be refused (the resource exception): that never leaves the
// export; the request answers -4500.
int STDMETHODCALLTYPE COrvUICtrl::ShowAreaUI(HWND parent, LONG flags) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
        LogTrace("COrvUICtrl::ShowAreaUI start");
        int rc = 0;
        try {
            CAreaDialog dialog(this);
            dialog.info().Attach(this);
            dialog.SetFlags(flags);
            const INT_PTR end = dialog.RunModal(parent);
            rc = (flags & kAreaCancelReported) && end == IDCANCEL ? isis::kCancelled : 0;
        } catch (mfc::CResourceException* e) {
            LogError("error %s %s %d", "window class of the preview", kUnit, __LINE__);
            // The class library throws its exceptions by pointer, and whoever catches one must
            // delete it.
            e->Delete();
            rc = isis::kOutOfMemory;
        }
        LogTrace("COrvUICtrl::ShowAreaUI end %d", rc);
        return rc;
    });
}

// Compared as a signed number: 1 gives TRUE, while 0, the value before the first ShowUI, and -1
// give FALSE.
BOOL STDMETHODCALLTYPE COrvUICtrl::IsSetupOnly() { return static_cast<int>(m_stored.setup_only) > 0 ? TRUE : FALSE; }

int STDMETHODCALLTYPE COrvUICtrl::GetInformation(ORVUISHOWPARAM* out) {
    return orv::GuardedIsis(orv::isis::kBadArgument, [&]() -> int {
        if (out == nullptr) return kNullBlock;
        // Never more than the block itself, whatever either size field says.
        const UINT32 bytes = std::min({out->size, m_stored.size, kShowBlockBytes});
        std::memcpy(out, &m_stored, bytes);
        return 0;
    });
}

}  // namespace orv::ui
