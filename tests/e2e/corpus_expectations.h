// The end-to-end corpus's expectation files: what one script must leave behind on one renderer
// (tests/e2e/corpus/README.md describes the format), read from its NAME.expect, the list of
// known differences between the renderers, and the checks of a finished run against them. No
// Wine here: the runner (corpus_e2e_test.cpp) starts vantor.exe and hands over what it left.
#pragma once

#include <string>
#include <vector>

namespace corpus {

enum class Renderer { OpenGL, Direct3D9 };

// "GL" or "DX9": the prefix of renderer-only lines and the tag of test names.
const char* rendererTag(Renderer renderer);

struct Check {
    enum Kind {
        Log,        // a line equals text
        NoLog,      // no line contains text
        LogPrefix,  // a line starts with text
        Next,       // the line right after the one the previous log/logprefix/next matched
        LogCrc,     // a line equals text, a blank and the CRC-32 of file's pixels (signed)
        Probe,      // the pixel at (x, y) of file is (r, g, b) within tolerance
        Size,       // file is a TGA of width x height
        NoFile,     // no file of that name was written
    };
    Kind kind = Log;
    int line = 0;      // in the .expect file, for messages
    std::string text;  // log text
    std::string file;  // TGA file of probe, size and logcrc
    int x = 0, y = 0;  // probe position; size: width, height
    int r = 0, g = 0, b = 0;
    int tolerance = 2;
};

struct CaseExpectations {
    int exitCode = 0;
    int timeoutSeconds = 60;
    std::vector<std::string> arguments;  // after the script and the renderer's own option
    std::vector<std::string> helper;     // a helper program and its arguments, or empty
    std::vector<Check> checks;
    std::vector<std::string> errors;  // lines that could not be read: each fails the case
};

// The lines of an .expect file that apply to the renderer (lines for the other one are left out).
CaseExpectations readExpectations(const std::string& text, Renderer renderer);

// The reason that known_differences.txt gives for the script on that renderer, or "" when the
// list holds no such entry.
std::string knownDifference(const std::string& listText, const std::string& name,
                            Renderer renderer);

// What a finished run left: its exit code, the bytes of vantor.log (hasLog false when there was
// none) and the folder it ran in, where the TGA files are.
struct RunResult {
    int exitCode = -1;
    bool hasLog = false;
    std::string log;
    std::string folder;
};

// One message per check that failed, each saying what was got and what was wanted. The exit
// code is checked first; the log and the pictures only when checkOutput is set.
std::vector<std::string> checkRun(const CaseExpectations& expectations, const RunResult& run,
                                  bool checkOutput = true);

// The lines of a corpus file that are neither blank nor comments (their first word starts with
// #), with the blanks before them and the line end taken off, each with its number from 1.
struct NumberedLine {
    int number = 0;
    std::string text;
};
std::vector<NumberedLine> contentLines(const std::string& text);

// Words of a line, blanks between them; double quotes group blanks into one word (and are
// dropped).
std::vector<std::string> splitWords(const std::string& text);

}  // namespace corpus
