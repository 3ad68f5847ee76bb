/*
 * Opens the help file at a topic, taking the file name, module handle and language from the UI
 * object's information interface.
 */
#include "DialogHelp.h"

#include "UICtrl.h"
#include "orv/OrvHelpApi.h"

namespace orv::ui {

void ShowDialogHelp(COrvUICtrl* ui, HWND window, ULONG_PTR topic) {
    CHelpCtrl* help = ui ? ui->help() : nullptr;
    IOrvCommonInformation* information = ui ? ui->information() : nullptr;
    if (!help || !information) return;
    const char* file = information->GetInformationString(ORV_INFO_HELP_FILE_NAME);
    auto module = reinterpret_cast<HMODULE>(static_cast<INT_PTR>(information->GetInformationLong(ORV_INFO_HELP_MODULE)));
    const WORD language = LOWORD(information->GetInformationLong(ORV_INFO_LANGUAGE_ID));
    // The module and language are handed over before the topic is opened. Each function is looked
    // up separately and skipped when it is not found; WinHelp is used only when no library is
    // loaded.
    if (help->HasLibrary()) {
        if (auto setModule = help->Bind<help::OrvSetModuleHandleFn>("OrvSetModuleHandle")) setModule(module);
        if (auto setLanguage = help->Bind<help::OrvSetLanguageIDFn>("OrvSetLanguageID")) setLanguage(language);
        if (auto show = help->Bind<help::OrvHelpAFn>("OrvHelpA")) show(window, file, HELP_CONTEXT, topic);
    } else {
        WinHelpA(window, file, HELP_CONTEXT, topic);
    }
}

}  // namespace orv::ui
