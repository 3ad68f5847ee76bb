/*
 * Keeps the service dialog's two edge values in step with the unit. OnInitDialog creates the
 * device object, then loads, connects and reads through it; one catch takes a COM error from these
 * steps and ends the dialog. Apply's enabled state doubles as the changed flag: OnEnChangeEdge
 * sets it, ReadEdges clears it, and ApplyEdges writes only while it is set. m_updating marks edits
 * made by the program, so that they do not count as changes.
 */
#include "HeronDlg.h"

#include <cwchar>
#include <new>

#include "ErrorTexts.h"
#include "InfoLog.h"
#include "resource.h"

namespace heron {

namespace {

// nothrow turns a failed allocation into null, which OnInitDialog reports as E_OUTOFMEMORY.
ILLDCtrl* MakeLLDCtrl() { return new (std::nothrow) CLLDCtrl; }

CHeronDlg::LLDFactory g_lldFactory = MakeLLDCtrl;

}  // namespace

BEGIN_MESSAGE_MAP(CHeronDlg, mfc::CDialogEx)
    ON_WM_PAINT()
    ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
    ON_BN_CLICKED(IDC_APPLY, OnBnClickedApply)
    ON_EN_CHANGE(IDC_EDIT_SIDE_EDGE, OnEnChangeEdge)
    ON_EN_CHANGE(IDC_EDIT_LEADING_EDGE, OnEnChangeEdge)
    ON_BN_CLICKED(IDOK, OnBnClickedOk)
    ON_BN_CLICKED(IDCANCEL, OnBnClickedCancel)
    ON_BN_CLICKED(IDC_LOAD, OnBnClickedLoad)
END_MESSAGE_MAP()

void CHeronDlg::SetLLDFactory(LLDFactory factory) { g_lldFactory = factory ? factory : MakeLLDCtrl; }

CHeronDlg::CHeronDlg(HICON icon, mfc::CWnd* parent) : mfc::CDialogEx(IDD_HERON_DIALOG, parent), m_hIcon(icon) {}

CHeronDlg::~CHeronDlg() {
    delete m_lld;
    m_lld = nullptr;
}

void CHeronDlg::DoDataExchange(mfc::CDataExchange* dx) {
    mfc::CDialogEx::DoDataExchange(dx);
    mfc::DDX_Text(dx, IDC_EDIT_LEADING_EDGE, m_leadingEdge);
    // Each range check follows the exchange of its own field, because MFC ties a failed check to
    // the control exchanged last.
    mfc::DDV_MinMaxInt(dx, m_leadingEdge, kEdgeMin, kEdgeMax);
    mfc::DDX_Text(dx, IDC_EDIT_SIDE_EDGE, m_sideEdge);
    mfc::DDV_MinMaxInt(dx, m_sideEdge, kEdgeMin, kEdgeMax);
}

BOOL CHeronDlg::OnInitDialog() {
    mfc::CDialogEx::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_updating = false;
    try {
        m_lld = g_lldFactory();
        if (!m_lld) mfc::AfxThrowComError(E_OUTOFMEMORY);
        HRESULT hr = m_lld->Load();
        if (FAILED(hr)) mfc::AfxThrowComError(hr);
        hr = m_lld->Connect();
        if (FAILED(hr)) mfc::AfxThrowComError(hr);
        ReadEdges();
        ShowFirmwareVersion();
    } catch (const mfc::CComError& error) {
        // Ends the connection: the driver is terminated, the mutex closed, robin freed.
        delete m_lld;
        // Cleared at once, since the destructor deletes m_lld too.
        m_lld = nullptr;
        ShowComError(error);
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CHeronDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) {
        mfc::CDialogEx::OnPaint();
        return;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(&client);
    // Centres the icon, rounding an odd gap up: client width 37 and icon width 32 give (37 - 32 +
    // 1) / 2 = 3.
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
}

LRESULT CHeronDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

void CHeronDlg::ReadEdges() {
    if (!m_lld) mfc::AfxThrowComError(E_OUTOFMEMORY);
    int32_t leading = 0;
    int32_t side = 0;
    // Throws on failure before a control or member is touched, so the old values stay whole.
    m_lld->GetServiceParameter(&leading, &side);
    wchar_t text[16];
    // Setting an edit's text sends EN_CHANGE straight back to OnEnChangeEdge, which must ignore it
    // here.
    m_updating = true;
    swprintf(text, 16, L"%d", static_cast<int>(leading));
    SetDlgItemText(IDC_EDIT_LEADING_EDGE, text);
    m_leadingEdge = leading;
    swprintf(text, 16, L"%d", static_cast<int>(side));
    SetDlgItemText(IDC_EDIT_SIDE_EDGE, text);
    m_sideEdge = side;
    m_updating = false;
    if (mfc::CWnd* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(FALSE);
}

void CHeronDlg::ShowFirmwareVersion() {
    if (mfc::CWnd* version = GetDlgItem(IDC_FIRMWARE_VERSION)) version->SetWindowText(m_lld->GetFirmwareVersion().c_str());
}

void CHeronDlg::OnEnChangeEdge() {
    if (m_updating) return;
    if (mfc::CWnd* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(TRUE);
}

bool CHeronDlg::ApplyEdges() {
    mfc::CWnd* apply = GetDlgItem(IDC_APPLY);
    if (!apply || !apply->IsWindowEnabled()) return true;
    // UpdateData(TRUE) may store one edge before the other fails its check: with 50 and 400 typed,
    // the 50 is already in m_leadingEdge. Both kept values go back together.
    const int32_t keptLeading = m_leadingEdge;
    const int32_t keptSide = m_sideEdge;
    if (!UpdateData(TRUE)) {
        m_leadingEdge = keptLeading;
        m_sideEdge = keptSide;
        UpdateData(FALSE);
        return false;
    }
    try {
        const HRESULT hr = m_lld ? m_lld->SetServiceParameter(m_leadingEdge, m_sideEdge) : E_OUTOFMEMORY;
        if (FAILED(hr)) mfc::AfxThrowComError(hr);
        // Reads back what the unit now reports instead of keeping the typed values; this also
        // turns Apply off.
        ReadEdges();
    } catch (const mfc::CComError& error) {
        orv::LogError(L"Apply() error 0x%x", static_cast<unsigned>(error.Error()));
        m_leadingEdge = keptLeading;
        m_sideEdge = keptSide;
        ShowComError(error);
        UpdateData(FALSE);
        return false;
    }
    // The values just read back are no change of the user's: Apply stays off.
    m_updating = true;
    UpdateData(FALSE);
    m_updating = false;
    return true;
}

void CHeronDlg::OnBnClickedApply() {
    orv::LogInfo(L"Apply button");
    ApplyEdges();
}

void CHeronDlg::OnBnClickedOk() {
    orv::LogInfo(L"OK button");
    // The dialog stays open when the write fails; with nothing changed ApplyEdges answers true at
    // once and it closes.
    if (ApplyEdges()) mfc::CDialogEx::OnOK();
}

void CHeronDlg::OnBnClickedCancel() {
    orv::LogInfo(L"Cancel button");
    EndDialog(IDCANCEL);
}

}  // namespace heron
