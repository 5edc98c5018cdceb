// vantor's Controls window under Wine, worked from outside by the drive_controls helper while
// the script runs: the window opens beside the renderer's with its rows, ignores its close box,
// a moved slider and a colour picked in the colour dialog reach the script's variables at
// GETCONTROLS, and the script ends by itself with CLOSE.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

const char kScript[] = R"(FLOAT speed; FLOAT r; FLOAT g; FLOAT b; INT i;
FUNCTION("main") {
  WINDOW(200, 150);
  speed = 2.5; r = 1; g = 0.5; b = 0;
  CONTROLSTATIC("Drive me");
  CONTROLSLIDER("speed", speed, 0, 10);
  CONTROLCOLOR("tint", r, g, b);
  LOG("start " + str(speed) + " " + str(r) + " " + str(g) + " " + str(b) + "\n");
  FOR(i = 0; i < 30000; i = i + 1) {
    GETCONTROLS();
    IF((speed != 2.5) & (b > 0)) { BREAK(1); }
    SLEEP(10);
  }
  LOG("speed " + str(speed) + "\n");
  LOG("tint " + str(r) + " " + str(g) + " " + str(b) + "\n");
  CLOSE();
}
)";

class ControlsE2E : public ::testing::TestWithParam<const char*> {
protected:
    struct DrivenRun {
        e2e::VantorRun run;
        std::string report;  // what drive_controls saw
    };
    // Runs the script on the renderer of the test's parameter while drive_controls works its
    // Controls window with the actions; both must end well.
    DrivenRun runDriven(const char* script, std::vector<std::string> actions) {
        TempFolder folder;
        folder.write("controls.vnt", script);
        std::vector<std::string> arguments;
        if (GetParam()[0] != '\0')
            arguments = {"-R", GetParam()};
        actions.insert(actions.begin(), e2e::windowsPath(folder.file("report.txt")));
        // The script waits for what the driver does (a bound of 30000 turns of 10 ms), and the
        // driver for what the script makes (up to 180 s a wait); a driver that fails closes the
        // script's window. These timeouts only catch a hang.
        e2e::BackgroundProgram driver(e2e::helperExe("drive_controls"), actions, 400);
        DrivenRun result{e2e::runVantor(folder, "controls.vnt", arguments, 420), ""};
        const int driven = driver.wait();
        if (folder.exists("report.txt"))
            result.report = folder.read("report.txt");
        EXPECT_EQ(driven, 0) << result.report;
        EXPECT_EQ(result.run.exitCode, 0) << result.run.standardError;
        return result;
    }
};

TEST_P(ControlsE2E, MovedSliderAndPickedColourReachTheScriptWhichEndsByItself) {
    const DrivenRun driven =
        runDriven(kScript, {"describe:6", "close", "slider:0:500", "color:0:10:20:30"});
    const std::string& report = driven.report;
    const e2e::VantorRun& run = driven.run;

    // The window: 320 wide, one pixel and a row of 21 for each of the three rows.
    EXPECT_NE(report.find("window Controls client 320x64 owner "), std::string::npos) << report;
    const char* const rows[] = {
        "Static 0,1 320x20 \"Drive me\"\n",
        "Static 0,22 80x20 \"speed\"\n",
        "Edit 80,22 80x20 \"2.500000\"\n",
        "msctls_trackbar32 160,22 160x20 \"blah\" range 0..1000 position 250\n",
        "Static 0,43 80x20 \"tint\"\n",
        "Static 80,43 240x20 \"\" swatch\n",
        "close: still there\n",
        "slider 0: position 500\n",
        "starts at 255,127,0\n",
        "color 0: picked 10,20,30\n",
    };
    for (const char* row : rows) EXPECT_NE(report.find(row), std::string::npos) << row << report;

    const std::string log = e2e::logLines(run.log);
    EXPECT_NE(log.find("start 2.500000 1.000000 0.500000 0.000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("speed 5.000000\n"), std::string::npos) << log;
    EXPECT_NE(log.find("tint 0.039216 0.078431 0.117647\n"), std::string::npos) << log;
}

// Many rows: the last slider is there, 2000 rows down, and moving it reaches the script, which then
// ends by itself within the same bounds as the small window. (The driver finds the trackbar from
// the window list alone: reading the texts of 6000 children would wait on vantor's message pump,
// one message a statement. Wine holds a window's height below 32768, so the window's own size
// is not checked here; the native tests check it.)
const char kManyRowsScript[] = R"(FLOAT v[2000]; INT i;
FUNCTION("main") {
  WINDOW(200, 150);
  FOR(i = 0; i < 2000; i = i + 1) { v[i] = 2.5; CONTROLSLIDER("s" + str(i), v[i], 0, 10); }
  LOG("rows added\n");
  FOR(i = 0; i < 30000; i = i + 1) {
    GETCONTROLS();
    IF(v[1999] != 2.5) { BREAK(1); }
    SLEEP(10);
  }
  LOG("last " + str(v[1999]) + "\n");
  CLOSE();
}
)";

TEST_P(ControlsE2E, TwoThousandSliderRowsAllShowAndTheScriptEndsByItself) {
    const DrivenRun driven = runDriven(kManyRowsScript, {"slider:1999:500"});
    const std::string& report = driven.report;
    const e2e::VantorRun& run = driven.run;

    EXPECT_NE(report.find("slider 1999: position 500\n"), std::string::npos) << report;

    const std::string log = e2e::logLines(run.log);
    EXPECT_NE(log.find("rows added\n"), std::string::npos) << log;
    EXPECT_NE(log.find("last 5.000000\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, ControlsE2E, ::testing::Values("", "DX9"));

}  // namespace
