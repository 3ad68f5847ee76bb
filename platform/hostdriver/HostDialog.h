// The host's own settings dialog (HOSTPROPDIALOG, hostdrv.rc): its controls
// beyond the kit's, and the names of the tags of its colour mode and sides
// (views of samples per pixel and bits per sample, and of the scan type),
// which its lists are bound to.
#pragma once

#define IDC_HOST_NAME 1210
#define IDC_HOST_COLOR_MODE 1211
#define IDC_HOST_SIDES 1212

#define HOST_COLOR_MODE_TAG "ColorMode"
#define HOST_SIDES_TAG "Sides"
