/*
 * Implements the two shared end-to-end steps: compiling a viewer scene through compileForRun, and
 * running vantor up to a dumped TGA frame. Both report problems as non-fatal gtest failures rather
 * than aborting the test. The caller therefore checks the false or null result and stops its own
 * test there.
 */
#include "tests/e2e/viewer_scene_run.h"

#include <gtest/gtest.h>

#include "tests/e2e/compile_for_run.h"
#include "tests/e2e/e2e_support.h"

namespace e2e {

bool compileViewerScene(const ProgramList& list, const std::string& program, int targetIndex) {
    // compileForRun gives an empty string on success and the failure text otherwise. That text
    // becomes a non-fatal failure, so the caller decides whether to go on.
    const std::string failed = compileForRun(list, program, targetIndex);
    if (!failed.empty())
        ADD_FAILURE() << failed;
    return failed.empty();
}

std::unique_ptr<TgaPicture> runForFrame(const TempFolder& folder, const std::string& script,
                                        const std::vector<std::string>& arguments,
                                        const std::string& frame, int width, int height,
                                        std::string* logLines) {
    const VantorRun run = runVantor(folder, script, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::string lines = e2e::logLines(run.log);
    // Searching for "rror" matches both "Error" and "error" in one find, since only the first
    // letter's case differs.
    EXPECT_EQ(lines.find("rror"), std::string::npos) << lines;
    if (logLines)
        *logLines = lines;
    auto picture = std::make_unique<TgaPicture>(folder.file(frame).c_str());
    // A frame of the wrong size becomes a failure plus null, so callers never read pixels of an
    // unexpected size. The log lines go with the message to show why.
    if (picture->width != width || picture->height != height) {
        ADD_FAILURE() << "the frame is " << picture->width << " x " << picture->height << "\n"
                      << lines;
        return nullptr;
    }
    return picture;
}

}  // namespace e2e
