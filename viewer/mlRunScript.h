// "Compile && Run" starts the runner on a top-level script of the script folder as a process of
// its own, which the viewer neither waits for nor watches.
#pragma once

#include <functional>
#include <string>

// "vantor.exe " + the script's path, then the renderer and device options for a Direct3D target.
// A path with a blank is quoted, so the runner still takes it as one word.
std::string RunnerCommandLine(const std::string& vntPath, const std::string& script,
                              int targetIndex, int deviceIndex);

// Starts a process on a command line; failures are not reported.
using ProcessStarter = std::function<void(const std::string& commandLine)>;

// The system's process creation: the handles are closed at once. Windows only.
void StartDetachedProcess(const std::string& commandLine);

void RunScript(const std::string& vntPath, const std::string& script, int targetIndex,
               int deviceIndex, const ProcessStarter& start);
