// vantor -R DX9 under Wine where the corpus (tests/e2e/corpus) cannot go: a cleared window
// read back before PRESENT on the reference and software device types, checked pixel by pixel
// against its logged CRC, and runs without d3d9.dll and without D3DX.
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

// Wine makes all three device types; SW and REF draw like HAL (the corpus's cleared_frame runs
// on the default one).
INSTANTIATE_TEST_SUITE_P(DeviceTypes, Direct3D9DeviceE2E, ::testing::Values("REF", "sw"));

const char kNoDeviceScript[] =
    "FUNCTION(\"main\") {\n"
    "    WINDOW(64, 64);\n"
    "    LOG(\"drew without a device\\n\");\n"
    "    CLOSE();\n"
    "}\n";

// Runs the script with Wine told to refuse the DLL (the override "name=d").
e2e::VantorRun runWithoutDll(TempFolder& folder, const char* dll,
                             const std::vector<std::string>& arguments) {
    folder.write("nodevice.vnt", kNoDeviceScript);
    const char* previous = getenv("WINEDLLOVERRIDES");
    const std::string saved = previous ? previous : "";
    setenv("WINEDLLOVERRIDES", (std::string("mscoree,mshtml=;") + dll + "=d").c_str(), 1);
    e2e::VantorRun run = e2e::runVantor(folder, "nodevice.vnt", arguments);
    if (previous)
        setenv("WINEDLLOVERRIDES", saved.c_str(), 1);
    else
        unsetenv("WINEDLLOVERRIDES");
    return run;
}

TEST(Direct3D9E2E, WithoutD3d9TheRunFailsWithExitCodeOne) {
    TempFolder folder;
    e2e::VantorRun run = runWithoutDll(folder, "d3d9", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 1) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "Direct3D 9 is not available: cannot load d3d9.dll\n");
}

// D3DX loads at its first call: a Direct3D 9 run without it stops with a message instead of
// an exception, and an OpenGL run never needs it.
TEST(Direct3D9E2E, WithoutD3dxOnlyTheDirect3D9RunFails) {
    TempFolder folder;
    e2e::VantorRun run = runWithoutDll(folder, "d3dx9_43", {"-R", "DX9"});
    EXPECT_EQ(run.exitCode, 1) << run.standardError;
    EXPECT_EQ(e2e::logLines(run.log), "Direct3D 9 is not available: cannot load d3dx9_43.dll\n");

    TempFolder openGlFolder;
    run = runWithoutDll(openGlFolder, "d3dx9_43", {});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_NE(run.log.find("drew without a device"), std::string::npos) << run.log;
}

}  // namespace
