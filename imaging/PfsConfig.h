// Readers of "PFS.ini" beside the image library ([PFS] section), and the
// temporary folder they decide.
#pragma once

#include <cstdint>

namespace orv {

// [PFS] "SMP272", default 0; read once per process.
bool IsSmp272();
// [PFS] "SMP272TempPath", default empty, up to 260 characters.
void ReadSmp272TempPath(char* buffer, uint32_t size);
// The temporary folder with a trailing backslash into a 260-character buffer:
// the Win32 temporary folder, or the "SMP272TempPath" folder (created when
// missing) when "SMP272" is on. The length of the text, 0 on failure.
uint32_t OrvGetTempPath(char* buffer);

}  // namespace orv
