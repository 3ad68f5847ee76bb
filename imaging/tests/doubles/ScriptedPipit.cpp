// A scripted slant-removal tool, started by the deskew fallback in place of
// the real one: it keeps a copy of the file it was given ("pipit_input.bin"
// beside itself) and then does what "pipit_script.ini" beside itself says,
// section [pipit]:
//   "mode" "quillet" (default): does the tool's work with quillet.dll found
//          by name (1-bit lines inverted before rm_slant, mode 4 or 5, the
//          result lines written back in place of the whole file);
//          "short": writes back one byte fewer than the result lines;
//          "keep": leaves the file as it is.
//   "exit" the exit code (default 0), after the mode's work.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SharedLibrary.h"
#include "ToolFile.h"
#include "ToolFiles.h"
#include "orv/QuilletApi.h"

namespace {

using retouchtest::BesideProgram;
using retouchtest::ReadFileBytes;
using retouchtest::WriteFileBytes;

int32_t Field(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// The result lines, or nothing when the file or the library fails.
std::vector<uint8_t> Straighten(const std::vector<uint8_t>& input) {
    if (input.size() < orv::toolfile::kHeaderBytes) return {};
    const int32_t width = Field(input, 0), length = Field(input, 4), sync = Field(input, 8), bpp = Field(input, 20);
    const size_t bytes = static_cast<size_t>(sync) * static_cast<size_t>(length);
    if (input.size() < orv::toolfile::kHeaderBytes + bytes) return {};
    std::vector<uint8_t> source(input.begin() + orv::toolfile::kHeaderBytes,
                                input.begin() + orv::toolfile::kHeaderBytes + bytes);
    std::vector<uint8_t> dest(bytes);
    HMODULE library = orv::LoadSharedLibrary(orv::quillet::kLibraryName);
    if (!library) return {};
    auto modeset = reinterpret_cast<orv::quillet::ModeSetFn>(reinterpret_cast<void*>(GetProcAddress(library, "rms_modeset")));
    auto slant = reinterpret_cast<orv::quillet::RmSlantFn>(reinterpret_cast<void*>(GetProcAddress(library, "rm_slant")));
    if (!modeset || !slant) return {};
    if (bpp == 1)
        for (uint8_t& b : source) b = static_cast<uint8_t>(~b);
    modeset(bpp == 1 ? orv::quillet::kModeBinary : orv::quillet::kModeOther);
    if (slant(source.data(), dest.data(), sync, width, length, bpp, 128) != 0) return {};
    return dest;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string path = argv[1];
    const std::string script = BesideProgram("pipit_script.ini");
    char mode[32] = {};
    GetPrivateProfileStringA("pipit", "mode", "quillet", mode, sizeof(mode), script.c_str());
    const int exitCode = static_cast<int>(GetPrivateProfileIntA("pipit", "exit", 0, script.c_str()));

    const std::vector<uint8_t> input = ReadFileBytes(path);
    WriteFileBytes(BesideProgram("pipit_input.bin"), input.data(), static_cast<DWORD>(input.size()));
    const std::string chosen = mode;
    if (chosen == "quillet" || chosen == "short") {
        std::vector<uint8_t> result = Straighten(input);
        if (result.empty()) return exitCode ? exitCode : 2;
        if (chosen == "short") result.pop_back();
        WriteFileBytes(path, result.data(), static_cast<DWORD>(result.size()));
    }
    return exitCode;
}
