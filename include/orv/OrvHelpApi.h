// Exports of the maker's help library orvhelp.dll.
#pragma once

#include <windows.h>

#include "orv/Abi.h"

namespace orv::help {

constexpr const char* kLibrary = "orvhelp.dll";

// The module whose help is shown; returns the previous one.
using OrvSetModuleHandleFn = HMODULE(ORV_STDCALL*)(HMODULE module);
// The language of the help (low 16 bits of a language identifier); returns the previous one.
using OrvSetLanguageIDFn = WORD(ORV_STDCALL*)(WORD language);
// Shows a topic of a help file as WinHelp's commands name it; TRUE on success.
using OrvHelpAFn = BOOL(ORV_STDCALL*)(HWND window, const char* helpFile, UINT command, ULONG_PTR data);
// Stand-in only: the calls made so far, one a line; the text belongs to the library.
using OrvHelpCallRecordFn = const char*(ORV_STDCALL*)();

}  // namespace orv::help
