// Resource and item ids of the feature dialogs (shared by the .rc file and the tests).
#pragma once

#define IDD_EXCHANGE 400    // data exchange and validation (CDialogEx)
#define IDC_WORD 1101       // text, DDV_MaxChars 16
#define IDC_EDGE 1102       // number, DDV_MinMaxInt 1 to 399
#define IDC_SIDE_A 1103     // first of a radio group of three
#define IDC_SIDE_B 1104
#define IDC_SIDE_C 1105
#define IDC_LOCK 1106       // a radio button of another group, after the three

#define IDD_FOCUS 410       // edits losing the focus
#define IDC_LEFT 1201       // an edit with its own object (ON_WM_KILLFOCUS)
#define IDC_TOP 1202        // an edit without one (the dialog's ON_EN_KILLFOCUS only)
#define IDC_RIGHT 1203

#define IDD_CANVAS 420      // a template item of a registered custom class
#define IDC_CANVAS 1301

#define IDS_FEATURE 450     // a string for the exception's report
