/*
 * Compiles one program the way the viewer's dialog does. compileExampleProgram reads a copied
 * example's program list, points its shader and script folders into the test folder, and passes it
 * to compileForRun. compileForRun creates a compiler, compiles into a scene of its own and deletes
 * the compiler again. An empty string means success; any other text is the reason for failure.
 */
#include "tests/e2e/compile_for_run.h"

#include <filesystem>
#include <sstream>

#include "tests/e2e/e2e_support.h"
#include "viewer/mlCompile.h"
#include "viewer/mlScene.h"

std::string compileForRun(const ProgramList& list, const std::string& program, int targetIndex,
                          std::string* compileLog, int displayIndex, int arithmeticLimit) {
    if (!CreateCompiler())
        return "no compiler";
    Scene scene;
    CompileChoices choices;
    choices.targetIndex = targetIndex;
    choices.displayIndex = displayIndex;
    choices.arithmeticLimit = arithmeticLimit;
    std::string log;
    std::ostringstream messages, errors;
    const bool compiled = CompileProgram(list, scene, choices, program, log, messages, errors);
    // The compiler is deleted before the result is checked, so a failed compile deletes it as
    // well; only the "no compiler" return leaves nothing to delete.
    DeleteCompiler();
    if (compileLog)
        *compileLog = log;
    // On failure the log is part of the returned text even when compileLog has already received
    // it.
    return compiled ? "" : log + messages.str() + errors.str() + "\n(the compile failed)";
}

void copyExample(const TempFolder& folder) {
    std::filesystem::copy(e2e::sourcePath("examples/viewer"), folder.path(),
                          std::filesystem::copy_options::recursive);
}

std::string compileExampleProgram(const TempFolder& folder, const std::string& listFile,
                                  const std::string& scripts, const std::string& program,
                                  int targetIndex, std::string* compileLog, int displayIndex,
                                  int arithmeticLimit) {
    ProgramList list;
    std::ostringstream errors;
    if (!LoadProgramList(folder.file(listFile), list, nullptr, errors))
        return errors.str() + "\n(the list was not read)";
    list.shaderPath = folder.path() + "/shaders/";
    list.vntPath = folder.path() + "/" + scripts + "/";
    return compileForRun(list, program, targetIndex, compileLog, displayIndex, arithmeticLimit);
}
