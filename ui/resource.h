// Resource identifiers of UI.dll: its dialog templates and their items.
// Used by UI.rc (windres) and by the C++ code; keep to #define lines.
#pragma once

// Dialog templates. The main and More dialogs come in three sets; PFS.ini's
// "UIModuleName" chooses one (see UICtrl.cpp).
#define IDD_MAIN 5000
#define IDD_USER_PREFERENCE 5001
#define IDD_MORE 5002
#define IDD_AUTOSIZE_OPTION 5003
#define IDD_AREA 5004
#define IDD_MAIN_PFSUI 5005
#define IDD_MORE_PFSUI 5006
#define IDD_MAIN_MAGPIEUI 5007
#define IDD_MORE_MAGPIEUI 5008

// Items of the main dialog (and, where the same number, of the More and area dialogs).
#define IDC_USER_PREFERENCE 5000
#define IDC_SAVE 5001
#define IDC_DELETE 5002
#define IDC_RESTORE 5003
#define IDC_BACKUP 5004
#define IDC_SOURCE 5005
#define IDC_MODE 5006
#define IDC_PAGE_SIZE 5007
#define IDC_SCANNING_SIDE 5008
#define IDC_RESOLUTION 5009
#define IDC_BRIGHTNESS 5010
#define IDC_CONTRAST 5011
#define IDC_DESKEW 5012
#define IDC_ABOUT 5013
#define IDC_MORE 5014
#define IDC_DEFAULT 5015
#define IDC_USER_PREFERENCE_LABEL 5016
#define IDC_HELP_BUTTON 5017
#define IDC_AREA 5018
#define IDC_SOURCE_LABEL 5019
#define IDC_MODE_LABEL 5020
#define IDC_PAGE_SIZE_LABEL 5021
#define IDC_RESOLUTION_LABEL 5022
#define IDC_BRIGHTNESS_LABEL 5023
#define IDC_CONTRAST_LABEL 5024
#define IDC_SCANNING_SIDE_LABEL 5025
#define IDC_COVER_OPEN 5026
#define IDC_DARK_ICON 5027
#define IDC_BRIGHT_ICON 5028
#define IDC_LOW_CONTRAST_ICON 5029
#define IDC_HIGH_CONTRAST_ICON 5030
#define IDC_CONTRAST_VALUE 5031
#define IDC_BRIGHTNESS_VALUE 5032
#define IDC_SCANNING_OPTION_LABEL 5033
#define IDC_SCANNING_OPTION 5034
#define IDC_COVER_OPEN_NOTE 5035
#define IDC_AUTOSIZE_SETTINGS 5036

// The More dialog's page size detection box (the main dialog's 5027 is an icon).
#define IDC_AUTOSIZE 5027
// The area dialog's unit list.
#define IDC_UNIT 5043

// The user preference save dialog (template 5001): its label and name edit.
#define IDC_PREFERENCE_NAME_LABEL 5016
#define IDC_PREFERENCE_NAME 5000

// The auto-size option dialog (template 5003): the radio group starts at 5038.
#define IDC_AUTOSIZE_ALL_TEXT 5037
#define IDC_AUTOSIZE_ALL 5038
#define IDC_AUTOSIZE_A4 5039
#define IDC_AUTOSIZE_A5R 5040
#define IDC_AUTOSIZE_NOTE 5041
#define IDC_AUTOSIZE_A4_TEXT 5042
#define IDC_AUTOSIZE_A5R_TEXT 5043
#define IDC_AUTOSIZE_SPEED_NOTE 5044
// Items of the scan area dialog (template IDD_AREA, ui/UIArea.rc).
#define IDC_AREA_GROUP 5034
#define IDC_AREA_LEFT 5035
#define IDC_AREA_TOP 5036
#define IDC_AREA_WIDTH 5037
#define IDC_AREA_SIZE_LABEL 5038
#define IDC_AREA_LENGTH 5039
#define IDC_PREVIEW_CONTAINER 5041
#define IDC_UNIT_LABEL 5042
#define IDC_PREVIEW_IMAGE 5045
#define IDC_PREVIEW_GUIDE_TOP 5046
#define IDC_PREVIEW_GUIDE_LEFT 5047
#define IDC_AREA_LEFT_LABEL 5048
#define IDC_AREA_TOP_LABEL 5049
#define IDC_AREA_WIDTH_LABEL 5050
#define IDC_AREA_LENGTH_LABEL 5051
#define IDC_AREA_HELP 9
