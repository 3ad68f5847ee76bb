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

// Read at each call, so a change takes effect at the next list or page.
bool IsEnableUpsideDown();      // [PFS] "EnableUpsideDown", default 1
int32_t GetGammaVersion();      // [PFS] "GammaVersion", default 0
bool IsRotateBlockSupported();  // [PFS] "RotateBlockSupported", default 0

// Any key of the file. A double is read as text of up to 256 characters; an
// empty text gives the default.
int32_t ReadPfsInt(const char* section, const char* key, int32_t defaultValue);
double ReadPfsDouble(const char* section, const char* key, double defaultValue);

}  // namespace orv
