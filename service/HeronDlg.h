// The service dialog (template 102): connects to the unit while it is open,
// shows the firmware version and the two edge service parameters, writes
// changed values, and writes a firmware file (FirmwareWrite.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "LLDCtrl.h"
#include "mfc/afxwin.h"

namespace heron {

constexpr int kEdgeMin = 1;
constexpr int kEdgeMax = 399;

class CHeronDlg : public mfc::CDialogEx {
public:
    explicit CHeronDlg(HICON icon, mfc::CWnd* parent = nullptr);
    ~CHeronDlg() override;

    // The device access the dialog makes when it starts; tests put a double here.
    using LLDFactory = ILLDCtrl* (*)();
    static void SetLLDFactory(LLDFactory factory);

protected:
    void DoDataExchange(mfc::CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    LRESULT OnQueryDragIcon(WPARAM, LPARAM);
    void OnBnClickedApply();
    void OnEnChangeEdge();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedLoad();

    void ReadEdges();
    void ShowFirmwareVersion();
    bool ApplyEdges();
    void DisableAfterFirmwareUpdate();

    DECLARE_MESSAGE_MAP()

private:
    HICON m_hIcon;
    ILLDCtrl* m_lld = nullptr;
    bool m_updating = false;
    int32_t m_leadingEdge = 0;
    int32_t m_sideEdge = 0;
};

// Hands the image to WriteFlashRAMData of the kestrel.dll robin loaded, in one
// SEND (block mode 0xFF). 0 when the module or export is missing or the driver fails.
int WriteFirmwareImage(const uint8_t* data, uint32_t size);
// The status of that failed write in the driver's one-byte form, from the same
// kestrel.dll (GetScannerStatus); `lld`'s status when kestrel is not loaded.
uint8_t FirmwareWriteStatus(ILLDCtrl* lld);

}  // namespace heron
