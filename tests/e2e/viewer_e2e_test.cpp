// melundViewer under Wine: the dialog opens on a list file, its first program is selected and
// "Compile" pressed from outside, and the compile's files and messages are checked before the
// dialog is closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The text with its CR LF line ends (those of a Windows program's text-mode streams) as "\n".
std::string unixLines(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

std::string viewerExe() {
    return std::string(VANTOR_WINDOWS_BUILD_DIR) + "/viewer/melundViewer.exe";
}

class ViewerE2E : public testing::Test {
protected:
    void SetUp() override {
        folder.write("plastic.sl", kPlastic);
        folder.write("shiny.scn",
                     "object teapot\nmaterial shiny\nshader plastic.sl\nfloat Kd 0.5\n");
        folder.write("list.dat",
                     "shaderPath " + here + "\nvntPath " + here +
                         "\nprogram Shiny\nshader plastic.sl\nscene shiny.scn\ntext notes.txt\n");
    }

    // Starts the viewer on the list file, works it with the steps (the last of them closing
    // it) and gives what the steps printed; what the viewer wrote to its own standard streams
    // is kept in viewerOutput and viewerErrors.
    std::string drive(const std::vector<std::string>& steps,
                      const std::string& listFile = "list.dat") {
        e2e::BackgroundProgram viewer(viewerExe(), {e2e::windowsPath(folder.file(listFile))}, 90);
        std::vector<std::string> arguments = {"MELUND VIEWER DEMO", "60"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        e2e::ProgramRun driver =
            e2e::runWindowsProgram(e2e::helperExe("drive_viewer"), arguments, folder.path(), 90);
        EXPECT_EQ(driver.exitCode, 0) << driver.standardError;
        EXPECT_EQ(viewer.wait(), 0);
        viewerOutput = unixLines(viewer.standardOutput());
        viewerErrors = unixLines(viewer.standardError());
        return unixLines(driver.standardOutput);
    }

    TempFolder folder;
    const std::string here = e2e::windowsPath(folder.path());
    std::string viewerOutput;
    std::string viewerErrors;
};

TEST_F(ViewerE2E, CompileWritesTheProgramsAndShowsTheLog) {
    std::string printed = drive({"select-first", "press:Compile", "print:1008", "close"});
    EXPECT_NE(printed.find("Material shiny compiled:  1  Pass (Instructions Pixel: "),
              std::string::npos)
        << printed;
    EXPECT_EQ(folder.read("shiny_program_0.fp").rfind("!!ARBfp1.0", 0), 0u);
    EXPECT_EQ(folder.read("shiny_program_0.vp").rfind("!!ARBvp1.0", 0), 0u);
    for (const char* name : {"formals_0.txt", "shiny_MultiPass.vnti", "shiny_Sliders.vnti",
                             "MultiPass.vnti", "Scene.vnti", "TrackMatrices.vnti"})
        EXPECT_TRUE(folder.exists(name)) << name;
}

// Every refusal says why in the messages box of the running dialog, and no material is reported
// compiled: a material name that would put files outside the scripts folder, a texture filter
// word that would break the script it goes into, and a shader the library refuses.
TEST_F(ViewerE2E, ARefusedMaterialsReasonShowsInTheMessagesBox) {
    folder.write("broken.sl", "surface broken(float Kd = 1)\n{\n    Ci = nosuchthing(Kd);\n}\n");
    const struct {
        const char* scene;
        std::vector<std::string> reasons;
    } refusals[] = {
        {"material ..\\escaped\nshader plastic.sl\n",
         {"Material name ..\\escaped cannot be used in a script"}},
        {"texture brick.tga linear\"); linear linear\nmaterial shiny\nshader plastic.sl\n",
         {"Error in reading scene file: ",
          "Bad texture filter linear\"); after texture brick.tga"}},
        {"material shiny\nshader broken.sl\n", {"broken.sl: line 3: ", "nosuchthing"}},
    };
    for (const auto& refusal : refusals) {
        folder.write("shiny.scn", refusal.scene);
        std::string printed =
            drive({"select-first", "press:Compile && Run", "print:1008", "close"});
        for (const std::string& reason : refusal.reasons)
            EXPECT_NE(printed.find(reason), std::string::npos) << refusal.scene << "\n" << printed;
        EXPECT_EQ(printed.find("compiled"), std::string::npos) << printed;
    }
}

// On "DX PS_20" the compile shows the pixel shader of pass 0 in the program pane; selecting a
// file of the program loads it from the shader folder into the editor.
TEST_F(ViewerE2E, Direct3DCompileShowsThePixelShaderAndAFileLoadsIntoTheEditor) {
    std::string printed = drive({"select-first", "choose:1024:1", "press:Compile", "print:1011",
                                 "select-next", "print:1003", "print:1002", "close"});
    EXPECT_EQ(folder.read("shiny_program_0.psh").find("ps_2_0"), 0u);
    EXPECT_FALSE(folder.exists("shiny_program_0.fp"));
    EXPECT_NE(printed.find("ps_2_0"), std::string::npos) << printed;
    EXPECT_NE(printed.find(here + "\\plastic.sl"), std::string::npos) << printed;
    EXPECT_NE(printed.find("surface plastic("), std::string::npos) << printed;
}

// Typing in the editor and then selecting another file asks once whether to save, naming the
// file; Yes writes the editor's text over the file.
TEST_F(ViewerE2E, AnEditedFileIsSavedWhenTheAnswerIsYes) {
    std::string printed =
        drive({"select-first", "select-next", "type:1002:edited text", "post-select-next",
               "print-box:Save file?", "answer:Save file?:6", "close"});
    EXPECT_EQ(printed, "File " + here + "\\plastic.sl has changed, do you want to save it ?\n");
    EXPECT_EQ(folder.read("plastic.sl"), "edited text");
}

// No keeps the file and the edits, and the same edits are not asked about again.
TEST_F(ViewerE2E, NoKeepsTheFileAndIsNotAskedAgain) {
    drive({"select-first", "select-next", "type:1002:edited text", "post-select-next",
           "answer:Save file?:7", "post-select-next", "absent:Save file?", "close"});
    EXPECT_EQ(folder.read("plastic.sl"), kPlastic);
}

// A file holding a NUL byte would show cut at it, and saving would write the cut text over it:
// it is refused with a reason in the messages box, nothing of it shows, and text typed after
// that is not offered for saving (a user who is asked says Yes), so the file's bytes stay as
// they were.
TEST_F(ViewerE2E, AFileHoldingANulIsRefusedAndNeverWrittenOver) {
    using namespace std::string_literals;
    const std::string bytes = "surface plastic()\n{\n\0    Ci = Cs;\n}\n"s;
    folder.write("plastic.sl", bytes);
    std::string printed =
        drive({"select-first", "select-next", "print:1008", "print:1002", "type:1002:edited text",
               "post-select-next", "answer-if-asked:Save file?:6", "close"});
    const std::string reason =
        "File " + here + "\\plastic.sl holds a NUL byte at offset 20" +
        " and cannot be shown whole in the editor: it is not loaded and is left as it is";
    EXPECT_EQ(printed, reason + "\n\n");  // the reason, then the editor: empty
    EXPECT_EQ(folder.read("plastic.sl"), bytes);
}

// The dialog's captions and the items of its lists, which users pick by name: as they stand,
// each in its place; the pass list gets its items with the first compile.
TEST_F(ViewerE2E, TheCaptionsAndListItemsReadAsTheyStand) {
    std::string printed =
        drive({"children", "items:1024", "items:1028", "items:1025", "items:1031", "items:1015",
               "select-first", "press:Compile", "items:1013", "close"});
    for (const char* line : {"Static: Programs and shaders\n", "Button: Compile\n",
                             "Button: Compile && Run\n", "Button: Dump FX\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << printed;
    const std::string lists = printed.substr(printed.find("GL\n"));
    EXPECT_EQ(lists,
              "GL\nDX PS_20\n"            // target
              "HAL\nREF\n"                // device
              "Window\nFullscreen\n"      // display
              "A-63,T-31\nA-512,T-512\n"  // limits
              "Fragment\nVertex\n"        // stage
              "Pass 0\n");                // passes of the material compiled
}

// A program whose name is longer than a tree item's usual buffer is read from the tree whole:
// the compile finds it in the list and compiles its scene.
TEST_F(ViewerE2E, AProgramOfALongNameIsFoundAndCompiled) {
    for (size_t length : {255u, 256u, 300u, 1000u}) {
        const std::string name(length, 'P');
        folder.write("list.dat", "shaderPath " + here + "\nvntPath " + here + "\nprogram " + name +
                                     "\nscene shiny.scn\n");
        std::string printed = drive({"select-first", "press:Compile", "print:1008", "close"});
        EXPECT_NE(printed.find("Material shiny compiled:  1  Pass"), std::string::npos)
            << length << "\n"
            << printed.substr(0, 400);
        EXPECT_EQ(viewerOutput, "") << length;
    }
}

// A file of the list that cannot be opened shows in its place in the editor.
TEST_F(ViewerE2E, AFileThatCannotBeOpenedShowsNoFile) {
    std::string printed =
        drive({"select-first", "select-next", "select-next", "select-next", "print:1002", "close"});
    EXPECT_EQ(printed, ">>>NO FILE<<<\n");
}

// The list file's and the scene reader's reasons go to the viewer's standard streams, where a
// tool that runs it finds them; a compile's reason shows in the messages box as well.
TEST_F(ViewerE2E, ReasonsGoToTheStandardStreamsTheyBelongTo) {
    drive({"close"}, "missing.dat");
    EXPECT_EQ(viewerErrors, "Cannot Open File " + here + "\\missing.dat");

    folder.write("list.dat",
                 "shaderPath " + here + "\nvntPath " + here + "\nprogram Lost\nscene lost.scn\n");
    std::string printed = drive({"select-first", "press:Compile", "print:1008", "close"});
    const std::string reason = "Could not open scene file " + here + "\\lost.scn";
    EXPECT_EQ(viewerOutput, reason + "\n");
    EXPECT_NE(printed.find(reason), std::string::npos) << printed;
}

}  // namespace
