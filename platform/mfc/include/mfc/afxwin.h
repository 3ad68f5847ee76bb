// The whole class library: application, windows, dialogs, controls, templates,
// module state, threads and synchronisation objects, files and their dialogs,
// exceptions and the COM error object.
#pragma once

#include "mfc/ComError.h"
#include "mfc/Controls.h"
#include "mfc/Dialog.h"
#include "mfc/DialogTemplate.h"
#include "mfc/Exceptions.h"
#include "mfc/File.h"
#include "mfc/FileDialog.h"
#include "mfc/Gdi.h"
#include "mfc/MessageMap.h"
#include "mfc/ModuleState.h"
#include "mfc/Object.h"
#include "mfc/SyncObjects.h"
#include "mfc/Text.h"
#include "mfc/Types.h"
#include "mfc/WinApp.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"
