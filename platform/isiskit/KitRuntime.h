// The kit's bindings to the ISIS runtime libraries, looked up when first
// needed: the default message handler of pixdfltn.dll and the language and
// text localisation of qd1.dll.
#pragma once

#include <cstdint>
#include <string>

#include "orv/IsisMessages.h"

namespace orv::kit {

// The runtime's default handler for a driver's data word; -4523 when the
// runtime is not there.
int32_t RuntimeDefaultHandler(uint32_t data, uint16_t msg, int32_t p1, int32_t p2);

// The text in the driver's language (ANSI code page), or the text itself when
// the runtime has no translation.
std::string KitTranslate(const char* text);

// The kit's own version text, and the localised copyright word followed by a
// blank and the copyright sign.
constexpr const char* kKitVersionText = "QuickDriver Version 1.0.10905.13001";
std::string KitCopyrightText();

uint16_t KitGetLanguage();                 // 1033 without the runtime
int32_t KitSetLanguage(uint16_t language);  // 0, or an ISIS code
// The value the runtime keeps for a driver's data word; false when the call
// fails.
bool KitRuntimeValue(uint32_t data, int32_t* value);

}  // namespace orv::kit
