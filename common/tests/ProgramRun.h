// Runs an installed program as a user would and watches it: its standard
// output and error go to a file, and a message box it shows or the time
// limit ends it (a box on a road means it failed; nothing answers it).
#pragma once

#include <windows.h>

#include <string>

namespace orvtest {

struct ProgramRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // stdout and stderr
    std::string boxes;   // the texts of the boxes it showed (it was ended)
    bool hung = false;   // ended at the time limit
    DWORD processId = 0;
    FILETIME startedAt{};  // just before the process was made: what it writes is newer
    std::string notStarted;  // why the process was not made (the step and its error), else empty
};

// `command` is the whole command line (the program's path quoted by the caller).
// With `endAtBox` false a dialog of the program is left to the test that
// answers it, and only the time limit ends the run.
ProgramRun RunProgram(const std::string& command, const std::string& outputFile, DWORD timeoutMs,
                      bool endAtBox = true);

// The installed twainscan.exe of the roads, writing into a folder of the
// test's: each run gets "--out <folder>" before its arguments and leaves its
// standard output and error in run.txt there.
class TwainScanRuns {
public:
    // `folder` ends with a backslash.
    explicit TwainScanRuns(std::string folder) : m_folder(std::move(folder)) {}
    ProgramRun Run(const std::string& arguments) const;
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

// The exit code, why the run was ended if it was, and the output.
std::string Describe(const ProgramRun& run);

// The text of the log file the run's process wrote in the image's log folder
// ("C:\NorviLogs\<program>_*_<process id>.log"); empty when it wrote none.
std::string ProgramLogText(const ProgramRun& run, const std::string& program);

}  // namespace orvtest
