// Runs one tool beside this program as the image steps run theirs (RunTool),
// the way sparrow does for its page: the tests end this process under it.
// tool_runner TOOL ARGUMENT: the tool's exit code, or 3 when it did not run.
#include "TempFiles.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    DWORD code = 0;
    return orv::RunTool(argv[1], argv[2], &code) ? static_cast<int>(code) : 3;
}
