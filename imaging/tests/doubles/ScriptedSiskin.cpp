// A scripted JPEG tool, started by the banded JPEG step in place of the real
// one: it keeps a copy of the file it was given ("siskin_input.bin" beside
// itself) and then does what "siskin_script.ini" beside itself says, section
// [siskin]:
//   "mode" "encode" (default): reads the file as the tool does and has
//          orvjpeg.dll beside itself write the JPEG under the same path;
//          "empty": leaves an empty file; "text": leaves a file that is no
//          JPEG; "keep": leaves the input as it is.
//   "exit" the exit code (default 0), after the mode's work.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BesideProgram.h"
#include "ToolFile.h"
#include "ToolFiles.h"
#include "orv/OrvJpegApi.h"

namespace {

using retouchtest::BesideProgram;
using retouchtest::ReadFileBytes;
using retouchtest::WriteFileBytes;

int Encode(const std::string& path, const std::vector<uint8_t>& input) {
    int32_t quality = 0;
    orv::toolfile::Header header;
    size_t lines = 0;
    if (orv::toolfile::ReadJpegFile(input.data(), input.size(), &quality, &header, &lines) !=
        orv::toolfile::Refusal::None)
        return 2;
    HMODULE library = LoadLibraryA(BesideProgram(orv::jpeg::kLibraryName).c_str());
    if (!library) return 3;
    auto save = reinterpret_cast<orv::jpeg::SaveJpegFn>(
        reinterpret_cast<void*>(GetProcAddress(library, orv::jpeg::kSaveJpegName)));
    DeleteFileA(path.c_str());
    if (save)
        save(path.c_str(), input.data() + lines, header.width, header.length, header.xres,
             header.bpp == 24 ? orv::jpeg::kColourBgr : orv::jpeg::kGray, header.sync, quality);
    FreeLibrary(library);
    return 0;
}

}  // namespace

int main() {
    // Everything after the program's own name is the path, as the tool takes it.
    std::string line = GetCommandLineA();
    size_t start = line[0] == '"' ? line.find('"', 1) + 1 : line.find(' ');
    std::string path = start == std::string::npos ? "" : line.substr(start);
    while (!path.empty() && path[0] == ' ') path.erase(0, 1);

    const std::string script = BesideProgram("siskin_script.ini");
    char mode[32] = {};
    GetPrivateProfileStringA("siskin", "mode", "encode", mode, sizeof(mode), script.c_str());
    const int exitCode = static_cast<int>(GetPrivateProfileIntA("siskin", "exit", 0, script.c_str()));

    const std::vector<uint8_t> input = ReadFileBytes(path);
    WriteFileBytes(BesideProgram("siskin_input.bin"), input.data(), static_cast<DWORD>(input.size()));

    const std::string what(mode);
    if (what == "encode") {
        if (int failed = Encode(path, input)) return failed;
    } else if (what == "empty") {
        WriteFileBytes(path, "", 0);
    } else if (what == "text") {
        WriteFileBytes(path, "not a JPEG stream", 17);
    }
    return exitCode;
}
