// What the end-to-end tests need to run the Windows programs under Wine and look at what they
// left behind. The tests themselves are native programs: each run starts vantor.exe (or a
// helper) through tools/wine-run in the test run's X server and Wine server, bounded by a
// timeout.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace e2e {

// The Windows build's programs.
std::string vantorExe();
std::string helperExe(const std::string& name);  // e.g. "close_window"
// A source file of this tree (for scripts kept under tests/e2e/).
std::string sourcePath(const std::string& relative);

// The bytes of a file ("" when it cannot be read).
std::string readFile(const std::string& path);

// A path on this machine as Wine names it (drive Z: is the root).
std::string windowsPath(const std::string& unixPath);

struct ProgramRun {
    int exitCode = -1;  // 124 (or 137) when the timeout ended it
    std::string standardOutput;
    std::string standardError;
};

// Runs a Windows program to its end in the given working folder.
ProgramRun runWindowsProgram(const std::string& exe, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, int timeoutSeconds);

// A Windows program started in the background; wait() collects it.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& exe, const std::vector<std::string>& arguments,
                      int timeoutSeconds);
    ~BackgroundProgram();
    int wait();
    // What it wrote to its standard output and error, once wait() has collected it.
    const std::string& standardOutput() const { return standardOutput_; }
    const std::string& standardError() const { return standardError_; }

private:
    std::string outputPath_;
    std::string errorPath_;
    std::string standardOutput_;
    std::string standardError_;
    int pid_ = -1;
    int exitCode_ = -1;
};

struct VantorRun {
    int exitCode = -1;
    bool hasLog = false;
    std::string log;  // the bytes of vantor.log beside the script, as they stand
    std::string standardError;
};

// Runs vantor.exe on the script folder.file(script) (named by its Windows path) with the
// arguments, starting in the folder; reads the log beside the script afterwards.
VantorRun runVantor(const TempFolder& folder, const std::string& script,
                    const std::vector<std::string>& arguments, int timeoutSeconds = 60);

// The log with its CR LF line ends turned into "\n"; a lone "\n" is kept as "\n<LF>" so a
// missing CR shows in a comparison.
std::string logLines(const std::string& log);

}  // namespace e2e
