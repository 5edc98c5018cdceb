// vantor -R DX9 under Wine: a cleared window read back before PRESENT (DUMPIMAGE and
// IMAGECRC32), the predefined variables, the build of the definition blocks when the window
// opens, the reference device, a run without d3d9.dll and a window closed from outside.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/e2e/cleared_frame.h"
#include "tests/e2e/e2e_support.h"

namespace {

class Direct3D9DeviceE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(Direct3D9DeviceE2E, ClearedWindowIsDumpedBeforePresentWithItsCrc) {
    TempFolder folder;
    folder.write("clear.vnt", clearAndDumpScript("WINDOW(64, 64);"));
    e2e::VantorRun run = e2e::runVantor(folder, "clear.vnt", {"-R", "DX9", "-M", GetParam()});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    expectClearedFrame(folder, run, 64, 64);
}

// Wine makes all three device types; SW and REF draw like HAL.
INSTANTIATE_TEST_SUITE_P(DeviceTypes, Direct3D9DeviceE2E, ::testing::Values("HAL", "REF", "sw"));

TEST(Direct3D9E2E, PredefinedVariablesNameTheBackEndAndTheDevice) {
    TempFolder folder;
    folder.write("vars.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    LOG(\"before \" + str(vntBACKEND) + \"\\n\");\n"
                 "    WINDOW(64, 64);\n"
                 "    LOG(\"backend \" + str(vntBACKEND) + \"\\n\");\n"
                 "    LOG(\"vs \" + str(vntVSVERSION) + \" ps \" + str(vntPSVERSION) + \"\\n\");\n"
                 "    IF(vntRENDERER == \"\") { LOG(\"no renderer\\n\"); }\n"
                 "    CLOSE();\n"
                 "}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "vars.vnt", {"-R", "DX9", "-M", "HAL"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    // Wine's Direct3D 9 over Mesa offers shader model 3.0 for both stages.
    EXPECT_EQ(e2e::logLines(run.log), "before 0\nbackend 109\nvs 30 ps 30\n");
}

TEST(Direct3D9E2E, DefinitionBlocksRunWhenTheWindowOpensKindByKind) {
    TempFolder folder;
    folder.write("blocks.vnt",
                 "PIXELPROGRAM(\"p\") { LOG(\"pixel program p\\n\"); }\n"
                 "TEXTURE(\"t\") { LOG(\"texture t\\n\"); }\n"
                 "LIGHT(\"l\") { LOG(\"light blocks never run\\n\"); }\n"
                 "OBJECT(\"o\") { LOG(\"object o\\n\"); }\n"
                 "VERTEXPROGRAM(\"v\") { LOG(\"vertex program v\\n\"); }\n"
                 "OBJECT(\"o2\") { LOG(\"object o2\\n\"); }\n"
                 "FUNCTION(\"main\") {\n"
                 "    LOG(\"before window\\n\");\n"
                 "    WINDOW(64, 64);\n"
                 "    LOG(\"after window\\n\");\n"
                 "    CLOSE();\n"
                 "    LOG(\"after close\\n\");\n"
                 "}\n");
    e2e::VantorRun run = e2e::runVantor(folder, "blocks.vnt", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log),
              "before window\nobject o\nobject o2\ntexture t\nTRACE CLightDX9::Create\n"
              "pixel program p\npixelprogram p has no program text\n"
              "vertex program v\nvertexprogram v has no program text\nafter window\n");
}

TEST(Direct3D9E2E, WithoutD3d9TheRunFailsWithExitCodeOne) {
    TempFolder folder;
    folder.write("nodevice.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    WINDOW(64, 64);\n"
                 "    LOG(\"drew without a device\\n\");\n"
                 "    CLOSE();\n"
                 "}\n");
    // Wine then refuses to load d3d9.dll.
    const char* previous = getenv("WINEDLLOVERRIDES");
    const std::string saved = previous ? previous : "";
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=;d3d9=d", 1);
    e2e::VantorRun run = e2e::runVantor(folder, "nodevice.vnt", {"-R", "DX9"});
    if (previous)
        setenv("WINEDLLOVERRIDES", saved.c_str(), 1);
    else
        unsetenv("WINEDLLOVERRIDES");
    EXPECT_EQ(run.exitCode, 1) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "Direct3D 9 is not available: cannot load d3d9.dll\n");
}

TEST(Direct3D9E2E, ClosingTheWindowFromOutsideEndsTheRun) {
    TempFolder folder;
    folder.write("endless.vnt",
                 "FUNCTION(\"main\") {\n"
                 "    WINDOW(64, 64);\n"
                 "    CAPTION(\"endless\");\n"
                 "    MAXFPS(100);\n"
                 "    WHILE(1) { CLEAR(1, 1, 0); PRESENT(); }\n"
                 "    LOG(\"never after the loop\\n\");\n"
                 "}\n");
    e2e::BackgroundProgram closer(e2e::helperExe("close_window"), {"Vantor DX9: endless", "30"},
                                  40);
    e2e::VantorRun run = e2e::runVantor(folder, "endless.vnt", {"-R", "DX9"}, 60);
    EXPECT_EQ(closer.wait(), 0) << "the window never showed up with its caption";
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "");
}

}  // namespace
