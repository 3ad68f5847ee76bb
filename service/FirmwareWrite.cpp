// The "&Load..." button: a firmware file, read whole, handed unchanged to the
// low-level driver in one transfer; then the wait and the locked dialog.
#include <cstdlib>
#include <cwchar>
#include <memory>

#include "ErrorTexts.h"
#include "FirmwareRules.h"
#include "HeronDlg.h"
#include "InfoLog.h"
#include "orv/KestrelApi.h"
#include "resource.h"

namespace heron {

namespace {

constexpr const wchar_t* kFirmwareFilter = L"mcs file (*.mcs)|*.mcs||";
constexpr const wchar_t* kConfirmText = L"Are you sure to load this firm?";
constexpr const wchar_t* kConfirmCaption = L"service tool";
constexpr const wchar_t* kDataInvalid = L"The data is invalid.";
constexpr const wchar_t* kOutOfMemory = L"Ran out of memory";
constexpr const wchar_t* kSucceededText =
    L"Please do to close this application and to restart the scanner after blink of LED stops. ";
constexpr const wchar_t* kSucceededCaption = L"Firm update is succeded.";
constexpr const wchar_t* kFailedFormat = L"Failed. Error Code %d";
constexpr const wchar_t* kCloseText = L"Close";
constexpr const wchar_t* kWaitSection = L"General";
constexpr const wchar_t* kWaitEntry = L"waittime";

// The boxes of the load steps carry the application's name.
void AppBox(HWND owner, const wchar_t* text) { ::MessageBoxW(owner, text, mfc::AfxGetAppName().c_str(), MB_OK); }

uint32_t ProfileWaitMs() {
    mfc::CWinApp* app = mfc::AfxGetApp();
    if (!app) return kDefaultWaitMs;
    return WaitTimeMs(true, app->GetProfileInt(kWaitSection, kWaitEntry, static_cast<int>(kDefaultWaitMs)));
}

}  // namespace

int WriteFirmwareImage(const uint8_t* data, uint32_t size) {
    HMODULE kestrel = GetModuleHandleA(orv::kestrel::kLibraryName);
    if (!kestrel) return 0;
    auto write = reinterpret_cast<orv::kestrel::WriteFlashRAMDataFn>(
        reinterpret_cast<void*>(GetProcAddress(kestrel, "WriteFlashRAMData")));
    if (!write) return 0;
    return write(data, size, orv::kestrel::kFlashWholeImage);
}

uint8_t FirmwareWriteStatus(ILLDCtrl* lld) {
    // kestrel's one-byte status: the error number the unit's sense decodes
    // to (119 for an image refused with 5/26/00). robin hands over the low
    // byte of a detail number there (2005 gives 213), which names nothing.
    if (HMODULE kestrel = GetModuleHandleA(orv::kestrel::kLibraryName)) {
        auto status = reinterpret_cast<orv::kestrel::GetScannerStatusFn>(
            reinterpret_cast<void*>(GetProcAddress(kestrel, "GetScannerStatus")));
        uint8_t ppAddress = 0, ppType = 0, scanMode = 0, error = 0;
        if (status && status(&ppAddress, &ppType, &scanMode, &error)) return error;
    }
    return lld ? lld->GetStatus() : 0;
}

void CHeronDlg::OnBnClickedLoad() {
    orv::LogInfo(L"Load button");
    mfc::CFileDialog dialog(TRUE, L"mcs", nullptr, OFN_HIDEREADONLY | OFN_CREATEPROMPT, kFirmwareFilter, nullptr, 0,
                            TRUE);
    if (dialog.DoModal() != IDOK) return;
    if (::MessageBoxW(m_hWnd, kConfirmText, kConfirmCaption, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;

    mfc::CFile file;
    mfc::CFileException error;
    if (!file.Open(dialog.GetPathName().c_str(), mfc::CFile::modeRead | mfc::CFile::shareExclusive, &error)) {
        wchar_t text[256] = {};
        error.GetErrorMessage(text, 256);
        AppBox(m_hWnd, text);
        return;
    }
    mfc::CFileStatus status;
    if (!file.GetStatus(status)) {
        AppBox(m_hWnd, kDataInvalid);
        return;
    }
    switch (ClassifyFirmwareSize(status.m_size)) {
    case FirmwareSize::Invalid: AppBox(m_hWnd, kDataInvalid); return;
    case FirmwareSize::OutOfMemory: AppBox(m_hWnd, kOutOfMemory); return;
    case FirmwareSize::Sendable: break;
    }
    const UINT size = static_cast<UINT>(status.m_size);
    std::unique_ptr<uint8_t, decltype(&free)> image(static_cast<uint8_t*>(malloc(size)), &free);
    if (!image) {
        AppBox(m_hWnd, kOutOfMemory);
        return;
    }
    UINT got = 0;
    try {
        got = file.Read(image.get(), size);
    } catch (mfc::CException* e) {
        e->Delete();
        got = 0;
    }
    if (got != size) {
        AppBox(m_hWnd, kDataInvalid);
        return;
    }

    // The dialog's thread is blocked for the write and the wait.
    mfc::AfxDoWaitCursor(1);
    const int written = WriteFirmwareImage(image.get(), size);
    if (written) Sleep(ProfileWaitMs());
    mfc::AfxDoWaitCursor(-1);
    if (written) {
        ::MessageBoxW(m_hWnd, kSucceededText, kSucceededCaption, MB_OK);
        DisableAfterFirmwareUpdate();
        return;
    }
    const uint8_t statusByte = FirmwareWriteStatus(m_lld);
    orv::LogError(L"WriteFlashRAMData error %d", static_cast<int>(statusByte));
    wchar_t text[128];
    swprintf(text, 128, kFailedFormat, static_cast<int>(statusByte));
    std::wstring message = text;
    message += L"\n";
    // What the unit reported, and nothing it did not: a write cut off may
    // have left the unit without working firmware.
    message += GetFirmwareStatusText(statusByte);
    AppBox(m_hWnd, message.c_str());
}

void CHeronDlg::DisableAfterFirmwareUpdate() {
    SetDlgItemText(IDC_EDIT_LEADING_EDGE, L"");
    SetDlgItemText(IDC_EDIT_SIDE_EDGE, L"");
    SetDlgItemText(IDC_FIRMWARE_VERSION, L"");
    for (int id : {IDC_EDIT_LEADING_EDGE, IDC_EDIT_SIDE_EDGE, IDC_LOAD, IDC_APPLY, IDOK})
        if (mfc::CWnd* item = GetDlgItem(id)) item->EnableWindow(FALSE);
    SetDlgItemText(IDCANCEL, kCloseText);
}

}  // namespace heron
