// The whole class library: application, windows, dialogs, controls, templates,
// module state, threads and synchronisation objects.
#pragma once

#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"
#include "mfc/Gdi.h"
#include "mfc/MessageMap.h"
#include "mfc/ModuleState.h"
#include "mfc/Object.h"
#include "mfc/SyncObjects.h"
#include "mfc/WinApp.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"
