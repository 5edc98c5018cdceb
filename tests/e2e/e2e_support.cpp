/*
 * Runs the Windows build's programs under Wine through tools/wine-run. spawn forks a child that
 * moves into the working folder, reads /dev/null, writes its output and error to files, gets the
 * timeout in VANTOR_RUN_TIMEOUT and execs the script. waitFor turns the child's status into one
 * exit code. runWindowsProgram and BackgroundProgram both go through these two and read the files
 * back before removing them; runVantor adds the script's Windows path and reads vantor.log beside
 * the script.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Starts tools/wine-run with the program and its arguments; standard output and error go to
// the given files (or /dev/null).
int spawn(const std::string& exe, const std::vector<std::string>& arguments,
          const std::string& workingFolder, int timeoutSeconds, const std::string& outPath,
          const std::string& errPath) {
    // tools/wine-run is argv[0]; the Windows program is its first argument, and the caller's
    // arguments follow.
    std::vector<std::string> words = {sourcePath("tools/wine-run"), exe};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words has to stay alive and unchanged until execv.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string timeout = std::to_string(timeoutSeconds);

    // The parent returns here with the child's pid; everything below runs only in the child.
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Exit code 126 means the folder or one of the three files could not be opened; 127 means
    // execv itself failed, since it returns only on failure.
    if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
        _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0)
        _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("VANTOR_RUN_TIMEOUT", timeout.c_str(), 1);
    // execv does not search PATH, so argv[0] must be the full path that sourcePath gives.
    execv(argv[0], argv.data());
    _exit(127);
}

int waitFor(int pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    // A child ended by a signal reports 128 plus its number, e.g. SIGKILL (9) gives 137; a failed
    // waitpid gives -1.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string vantorExe() {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/runner/vantor.exe";
}

std::string helperExe(const std::string& name) {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/tests/helpers/" + name + ".exe";
}

std::string sourcePath(const std::string& relative) {
    return std::string(VANTOR_SOURCE_DIR) + "/" + relative;
}

std::string windowsPath(const std::string& unixPath) {
    // E.g. "/tmp/a/../b" becomes "Z:\tmp\b": made absolute, normalised, then given backslashes.
    std::string path = "Z:" + fs::absolute(unixPath).lexically_normal().string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

ProgramRun runWindowsProgram(const std::string& exe, const std::vector<std::string>& arguments,
                             const std::string& workingFolder, int timeoutSeconds) {
    // The output files are named by this process's id and removed once read.
    std::string outPath = fs::temp_directory_path() / ("e2e-out-" + std::to_string(getpid()));
    std::string errPath = fs::temp_directory_path() / ("e2e-err-" + std::to_string(getpid()));
    ProgramRun run;
    run.exitCode = waitFor(spawn(exe, arguments, workingFolder, timeoutSeconds, outPath, errPath));
    run.standardOutput = readFile(outPath);
    run.standardError = readFile(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return run;
}

// The object's address is added to the names, so each background program of one process gets its
// own files.
BackgroundProgram::BackgroundProgram(const std::string& exe,
                                     const std::vector<std::string>& arguments, int timeoutSeconds)
    : outputPath_((fs::temp_directory_path() / ("e2e-background-out-" + std::to_string(getpid()) +
                                                "-" + std::to_string(uintptr_t(this))))
                      .string()),
      errorPath_((fs::temp_directory_path() / ("e2e-background-err-" + std::to_string(getpid()) +
                                               "-" + std::to_string(uintptr_t(this))))
                     .string()) {
    pid_ = spawn(exe, arguments, "", timeoutSeconds, outputPath_, errorPath_);
}

BackgroundProgram::~BackgroundProgram() {
    // Waiting here makes destruction block until the child has ended.
    wait();
}

int BackgroundProgram::wait() {
    if (pid_ > 0) {
        exitCode_ = waitFor(pid_);
        // Clearing pid_ makes later calls return the stored exit code without waiting again.
        pid_ = -1;
        standardOutput_ = readFile(outputPath_);
        standardError_ = readFile(errorPath_);
        fs::remove(outputPath_);
        fs::remove(errorPath_);
    }
    return exitCode_;
}

VantorRun runVantor(const TempFolder& folder, const std::string& script,
                    const std::vector<std::string>& arguments, int timeoutSeconds) {
    std::vector<std::string> words = {windowsPath(folder.file(script))};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProgramRun program = runWindowsProgram(vantorExe(), words, folder.path(), timeoutSeconds);
    VantorRun run;
    run.exitCode = program.exitCode;
    run.standardError = program.standardError;
    // The log is looked for beside the script, not in the working folder.
    fs::path log = fs::path(folder.file(script)).parent_path() / "vantor.log";
    run.hasLog = fs::exists(log);
    if (run.hasLog)
        run.log = readFile(log.string());
    return run;
}

std::string logLines(const std::string& log) {
    std::string lines;
    for (size_t i = 0; i < log.size(); ++i) {
        // Only a CR followed by LF collapses to "\n"; a CR on its own is copied as it is.
        if (log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n') {
            lines += '\n';
            ++i;
        } else if (log[i] == '\n') {
            lines += "\n<LF>";
        } else {
            lines += log[i];
        }
    }
    return lines;
}

}  // namespace e2e
