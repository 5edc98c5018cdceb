// melundViewer under Wine: the dialog opens on a list file, its first program is selected and
// "Compile" pressed from outside, and the compile's files and messages are checked before the
// dialog is closed.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

const char kPlastic[] = R"(
surface plastic(float Kd = 0.8; float Ka = 0.1; color base = color(1, 0.5, 0.25))
{
    normal Nf = normalize(N);
    vector V = -normalize(I);
    Ci = base * Cs * (Ka + Kd * clamp(dot(Nf, V), 0, 1));
    Oi = Os;
}
)";

std::string viewerExe() {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/viewer/melundViewer.exe";
}

TEST(ViewerE2E, CompileWritesTheProgramsAndShowsTheLog) {
    TempFolder folder;
    folder.write("plastic.sl", kPlastic);
    folder.write("shiny.scn", "object teapot\nmaterial shiny\nshader plastic.sl\nfloat Kd 0.5\n");
    const std::string here = e2e::windowsPath(folder.path());
    folder.write("list.dat", "shaderPath " + here + "\nvntPath " + here +
                                 "\nprogram Shiny\nshader plastic.sl\nscene shiny.scn\n");

    e2e::BackgroundProgram viewer(viewerExe(), {e2e::windowsPath(folder.file("list.dat"))}, 90);
    e2e::ProgramRun driver = e2e::runWindowsProgram(
        e2e::helperExe("drive_viewer"),
        {"MELUND VIEWER DEMO", "60", "select-first", "press:Compile", "print:1008", "close"},
        folder.path(), 90);
    EXPECT_EQ(driver.exitCode, 0) << driver.standardError;
    EXPECT_EQ(viewer.wait(), 0);

    EXPECT_NE(driver.standardOutput.find("Material shiny compiled:  1  Pass (Instructions Pixel: "),
              std::string::npos)
        << driver.standardOutput;
    EXPECT_EQ(folder.read("shiny_program_0.fp").rfind("!!ARBfp1.0", 0), 0u);
    EXPECT_EQ(folder.read("shiny_program_0.vp").rfind("!!ARBvp1.0", 0), 0u);
    for (const char* name : {"formals_0.txt", "shiny_MultiPass.vnti", "shiny_Sliders.vnti",
                             "MultiPass.vnti", "Scene.vnti", "TrackMatrices.vnti"})
        EXPECT_TRUE(folder.exists(name)) << name;
}

}  // namespace
