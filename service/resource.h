// Resource identifiers of heron.exe.
#pragma once

#define IDD_HERON_DIALOG 102
#define IDR_MAINFRAME 128
#define IDD_PASSWORD 129

#define IDC_EDIT_PASSWORD 1000
#define IDC_EDIT_SIDE_EDGE 1001
#define IDC_EDIT_LEADING_EDGE 1002
#define IDC_FIRMWARE_VERSION 1003

// Buttons of the service dialog beside IDOK and IDCANCEL.
#define IDC_APPLY 3
#define IDC_LOAD 4

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
