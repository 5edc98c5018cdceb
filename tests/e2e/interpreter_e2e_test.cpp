// vantor runs a script's "main" under Wine: every control-flow construct, calls, arrays and -D
// definitions, with what the script logs compared byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/e2e_support.h"

namespace {

std::string readSource(const std::string& relative) {
    std::ifstream file(e2e::sourcePath(relative), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class InterpreterE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(InterpreterE2E, ControlFlowScriptLogsExactlyWhatItComputes) {
    TempFolder folder;
    folder.write("control_flow.vnt", readSource("tests/e2e/scripts/control_flow.vnt"));
    std::vector<std::string> arguments = {"-D", "count=4", "-Dgreeting=hello", "-D", "scale=2.5"};
    if (GetParam()[0] != '\0') {
        arguments.push_back("-R");
        arguments.push_back(GetParam());
    }
    e2e::VantorRun run = e2e::runVantor(folder, "control_flow.vnt", arguments, 60);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    ASSERT_TRUE(run.hasLog);
    // The OpenGL renderer logs its own end after everything the script wrote.
    const std::string rendererEnd = GetParam()[0] == '\0' ? "CBackEndOGL::~CBackEndOGL()\n" : "";
    EXPECT_EQ(e2e::logLines(run.log),
              readSource("tests/e2e/scripts/control_flow.expected.log") + rendererEnd);
}

// The same script and log whichever renderer is chosen.
INSTANTIATE_TEST_SUITE_P(BothRenderers, InterpreterE2E, ::testing::Values("", "DX9"));

TEST(InterpreterE2EEnd, RunawayRecursionEndsWithOneLine) {
    TempFolder folder;
    folder.write("recurse.vnt", "FUNCTION(\"main\") { CALL(\"main\"); }\n");
    e2e::VantorRun run = e2e::runVantor(folder, "recurse.vnt", {"-R", "DX9"}, 60);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "cannot call function main: calls nested too deeply\n");
}

}  // namespace
