// The steps the end-to-end tests of the viewer's scenes share: the viewer's compile of a
// program list's scene, done in this process with the shading-language library, and vantor's
// run of a top-level script on what it wrote, up to the frame the script dumped.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/picture.h"
#include "tests/support/temp_folder.h"
#include "viewer/mlProgramList.h"

namespace e2e {

// Compiles the scene of the list's program for the viewer's target index (0 OpenGL, 1 Direct3D
// pixel shaders 2.0) through a compiler made for it and deleted after. False, with the compile's
// log and messages as a test failure, when it does not compile.
bool compileViewerScene(const ProgramList& list, const std::string& program, int targetIndex);

// Runs vantor on the folder's script with the arguments, expects it to end with 0 and a log
// without errors, and loads the TGA frame the script left (a name relative to the folder).
// Null, as a test failure, unless the frame is width by height. logLines, when given, receives
// the log's lines.
std::unique_ptr<TgaPicture> runForFrame(const TempFolder& folder, const std::string& script,
                                        const std::vector<std::string>& arguments,
                                        const std::string& frame, int width, int height,
                                        std::string* logLines = nullptr);

}  // namespace e2e
