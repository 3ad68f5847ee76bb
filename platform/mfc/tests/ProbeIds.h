// Resource and item ids of the test dialogs (shared by the .rc files and the tests).
#pragma once

#define IDD_WHOSE 100        // in the test program and in mfcdialogs.dll, captioned after its module
#define IDS_WHOSE 300        // the same for a string
#define IDD_PROBE 200        // the probe dialog
#define IDC_MORE 1001        // push button, a command by id
#define IDC_SOURCE 1002      // combo box with its own object (reflected selection change)
#define IDC_OTHER 1003       // combo box without one (the dialog's own handler)
#define IDC_DESKEW 1004      // check box with its own object (reflected click)
#define IDC_BRIGHTNESS 1005  // slider with its own object (reflected scrolling)
#define IDC_LABEL 1006       // static text without an object
#define IDC_NAME 1007        // edit, exchanged with a member
#define IDC_ABSENT 1999      // bound by the dialog, absent from the template
