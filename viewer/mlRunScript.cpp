/*
 * Builds the runner's command line from the script folder, the script and the target and device
 * choices, and hands that line to the given process starter.
 */
#include "viewer/mlRunScript.h"

#include "viewer/mlSceneWriters.h"

std::string RunnerCommandLine(const std::string& vntPath, const std::string& script,
                              int targetIndex, int deviceIndex) {
    std::string path = vntPath + script;
    if (path.find_first_of(" \t") != std::string::npos)
        path = "\"" + path + "\"";
    std::string line = "vantor.exe " + path;
    if (IsD3DTarget(targetIndex)) {
        // Device 0 adds the HAL device and device 1 the REF device; any other index adds no
        // options.
        if (deviceIndex == 0)
            line += " -R DX9 -M HAL";
        else if (deviceIndex == 1)
            line += " -R DX9 -M REF";
    }
    return line;
}

void RunScript(const std::string& vntPath, const std::string& script, int targetIndex,
               int deviceIndex, const ProcessStarter& start) {
    start(RunnerCommandLine(vntPath, script, targetIndex, deviceIndex));
}
