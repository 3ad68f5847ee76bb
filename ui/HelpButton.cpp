/*
 * Opens the help of the driver at one topic for a dialog. File name, module handle and language
 * come from the information interface; without that interface or a help object the call does
 * nothing.
 */
#include "HelpButton.h"

#include "HelpCtrl.h"
#include "UICtrl.h"
#include "orv/OrvHelpApi.h"

namespace orv::ui {

void ShowDialogHelp(COrvUICtrl* ui, HWND dialog, ULONG_PTR topic) {
    CHelpCtrl* help = ui->help();
    IOrvCommonInformation* information = ui->information();
    if (!help || !information) return;
    const char* file = information->GetInformationString(ORV_INFO_HELP_FILE_NAME);
    auto module = reinterpret_cast<HMODULE>(static_cast<INT_PTR>(information->GetInformationLong(ORV_INFO_HELP_MODULE)));
    const WORD language = LOWORD(information->GetInformationLong(ORV_INFO_LANGUAGE_ID));
    if (help->HasLibrary()) {
        // Module and language go in before the show call. Each entry is bound on its own, and one
        // that cannot be bound is skipped.
        if (auto setModule = help->Bind<help::OrvSetModuleHandleFn>("OrvSetModuleHandle")) setModule(module);
        if (auto setLanguage = help->Bind<help::OrvSetLanguageIDFn>("OrvSetLanguageID")) setLanguage(language);
        if (auto show = help->Bind<help::OrvHelpAFn>("OrvHelpA")) show(dialog, file, HELP_CONTEXT, topic);
    } else {
        WinHelpA(dialog, file, HELP_CONTEXT, topic);
    }
}

}  // namespace orv::ui
