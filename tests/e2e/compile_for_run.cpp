#include "tests/e2e/compile_for_run.h"

#include <sstream>

#include "viewer/mlCompile.h"
#include "viewer/mlScene.h"

std::string compileForRun(const ProgramList& list, const std::string& program, int targetIndex,
                          std::string* compileLog) {
    if (!CreateCompiler())
        return "no compiler";
    Scene scene;
    CompileChoices choices;
    choices.targetIndex = targetIndex;
    std::string log;
    std::ostringstream messages, errors;
    const bool compiled = CompileProgram(list, scene, choices, program, log, messages, errors);
    DeleteCompiler();
    if (compileLog)
        *compileLog = log;
    return compiled ? "" : log + messages.str() + errors.str() + "\n(the compile failed)";
}
