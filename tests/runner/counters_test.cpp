// Performance counters against a clock that moves only when the test says so.
#include "runner/counter.h"

#include <gtest/gtest.h>

#include <string>

#include "script/parser.h"
#include "tests/runner/script_run.h"

namespace {

// Builds on the script-run fixture so each present advances the fake clock by a fixed step and
// reports fixed frame stats; times and rates in the log can then be checked as exact text.
class CountersTest : public ScriptRunTest {
protected:
    // Every present takes 20 ms of a 1000-tick clock and draws 3 triangles of 9 vertices.
    void loadTimed(const char* script) {
        load(script);
        // Turns on the per-frame stats that counters add up on each present, so 100 presents give
        // 300 triangles and 900 vertices.
        renderer->hasFrameStats = true;
        renderer->frameStats.triangles = 3;
        renderer->frameStats.vertices = 9;
        // At 1000 ticks a second, 20 ticks are 0.02 s, so 100 presents take 2 s and give 50 FPS.
        renderer->onPresent = [this] { system.ticks += 20; };
    }
    // Gives only the log text written during this run: the log size read before Run marks where
    // earlier output ends.
    std::string runTimed(const char* script) {
        loadTimed(script);
        logSeen = readLog().size();
        interpreter->Run();
        return readLog().substr(logSeen);
    }
    CVariable* variable(const char* name) { return parser->variable(name); }
};

// Traced: 100 presents × 20 ticks = 2000 ticks = 2 s, so FPS = 100 / 2 = 50, TPS = 300 / 2 = 150
// and VPS = 900 / 2 = 450. The space before the first newline is part of the expected format.
TEST_F(CountersTest, LogsTheExactLinesOfAKnownRun) {
    std::string log = runTimed(R"(INT i;
FUNCTION("main") {
  STARTCOUNTER("frames");
  FOR(i = 0; i < 100; i = i + 1) { PRESENT(); }
  STOPCOUNTER("frames");
  LOGCOUNTER("frames");
})");
    EXPECT_EQ(log,
              "counter frames\n"
              "Frames: 100 Triangles: 300 Vertices: 900 Time: 2.000000 \n"
              "FPS: 50.000000 TPS: 150.000000 VPS: 450.000000\n");
}

// Of the six commands inside the counted span, PRESENT, SWAP, FLIP and BLIT each count a frame and
// CLEAR and SYNC do not, giving 4.
TEST_F(CountersTest, EveryPresentingCommandCountsAFrame) {
    runTimed(R"(FUNCTION("main") {
  STARTCOUNTER("c"); PRESENT(); SWAP(); FLIP(); BLIT(); CLEAR(1, 1, 1); SYNC(); STOPCOUNTER("c");
})");
    EXPECT_EQ(interpreter->FindCounter("c")->frames, 4);
}

// LOGCOUNTER reports only finished periods, so a counter still in its first period shows time 0.
// One frame over 0 s prints inf, and a counter with 0 frames over 0 s prints nan.
TEST_F(CountersTest, RunningCounterLoggedInItsFirstPeriodHasNoTimeYet) {
    std::string log = runTimed(R"(FUNCTION("main") {
  STARTCOUNTER("c"); PRESENT(); LOGCOUNTER("c"); STARTCOUNTER("empty"); LOGCOUNTER("empty");
})");
    EXPECT_EQ(log,
              "counter c\n"
              "Frames: 1 Triangles: 3 Vertices: 9 Time: 0.000000 \n"
              "FPS: inf TPS: inf VPS: inf\n"
              "counter empty\n"
              "Frames: 0 Triangles: 0 Vertices: 0 Time: 0.000000 \n"
              "FPS: nan TPS: nan VPS: nan\n");
}

// Elapsed is ticks / 1000. The first period runs from 5000 to the stop at 6000, giving 1.0; the
// second runs from 9000 to 9500 and adds 0.5, giving 1.5 and 1500 accumulated ticks.
TEST_F(CountersTest, StartStopAndResetFollowTheRunningState) {
    Events none;
    FakeSystemCalls clock(none);
    CCounter counter("c", clock);
    clock.ticks = 5000;
    counter.Start();
    clock.ticks = 6000;
    counter.Start();  // already running: the start stays at 5000
    // Each counted frame adds 1 triangle and 2 vertices, so the two counted frames leave 2 and 4.
    counter.CountFrame(1, 2);
    counter.Reset();  // running: nothing is reset
    EXPECT_EQ(counter.frames, 1);
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 1.0);
    counter.Stop();
    clock.ticks = 9000;
    counter.CountFrame(1, 2);  // stopped: not counted
    EXPECT_EQ(counter.frames, 1);
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 1.0);
    counter.Stop();  // stopped: nothing
    // The restart takes the clock at 9000 as its start and keeps the 1000 ticks already
    // accumulated.
    counter.Start();
    clock.ticks = 9500;
    counter.CountFrame(1, 2);
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 1.5);  // both periods
    counter.Stop();
    EXPECT_EQ(counter.frames, 2);
    EXPECT_EQ(counter.triangles, 2);
    EXPECT_EQ(counter.vertices, 4);
    EXPECT_EQ(counter.accumulatedTicks, 1500);
    // Once stopped, Reset clears every count and the elapsed time.
    counter.Reset();
    EXPECT_EQ(counter.frames, 0);
    EXPECT_EQ(counter.triangles, 0);
    EXPECT_EQ(counter.vertices, 0);
    EXPECT_EQ(counter.Elapsed(), 0.0);
}

// Each frame adds 0xFFFFFFFF triangles, so three frames give 3 × 4294967295 = 12884901885, which a
// 32-bit count cannot hold. TPS is that total over 0.06 s. The INT gets 2147483647, the FLOAT gets
// the nearest float, and the STRING gets that float value, 12884901888, printed with six decimals.
TEST_F(CountersTest, CountsDoNotWrapAndAnIntVariableGetsThemClamped) {
    loadTimed(R"(INT t; FLOAT f; STRING s; INT i;
FUNCTION("main") {
  STARTCOUNTER("c");
  FOR(i = 0; i < 3; i = i + 1) { PRESENT(); }
  STOPCOUNTER("c");
  LOGCOUNTER("c");
  GETCOUNTERTRIANGLES("c", t); GETCOUNTERTRIANGLES("c", f); GETCOUNTERTRIANGLES("c", s);
})");
    // Set after loadTimed, which would otherwise set the per-frame count back to 3.
    renderer->frameStats.triangles = 0xFFFFFFFFu;
    logSeen = readLog().size();
    interpreter->Run();
    EXPECT_EQ(readLog().substr(logSeen),
              "counter c\n"
              "Frames: 3 Triangles: 12884901885 Vertices: 27 Time: 0.060000 \n"
              "FPS: 50.000000 TPS: 214748364750.000000 VPS: 450.000000\n");
    EXPECT_EQ(variable("t")->GetInt(0), 2147483647);
    EXPECT_EQ(variable("f")->GetFloat(0), static_cast<double>(static_cast<float>(12884901885.0)));
    EXPECT_STREQ(variable("s")->GetText(0), "12884901888.000000");
}

// GETCOUNTER* converts the value by the target's declared type. The INT gets time 2, the FLOAT
// gets 2.0 and the STRING gets "2.000000". The element index 5, the expression target and the
// unknown name leave every checked value as it is.
TEST_F(CountersTest, GetCounterStoresByTheVariablesType) {
    loadTimed(R"(INT i; INT ti; FLOAT tf; STRING ts; INT fi; FLOAT ff; STRING fs; INT vi[2];
STRING running;
FUNCTION("main") {
  STARTCOUNTER("c");
  FOR(i = 0; i < 100; i = i + 1) { PRESENT(); }
  STOPCOUNTER("c");
  GETCOUNTERTIME("c", ti); GETCOUNTERTIME("c", tf); GETCOUNTERTIME("c", ts);
  GETCOUNTERFRAMES("c", fi); GETCOUNTERFRAMES("c", ff); GETCOUNTERFRAMES("c", fs);
  GETCOUNTERVERTICES("c", vi[1]); GETCOUNTERVERTICES("c", vi[5]);
  GETCOUNTERFRAMES("c", 1 + 2); GETCOUNTERFRAMES("nothing", fi);
  STARTCOUNTER("c"); PRESENT(); GETCOUNTERTIME("c", running);
})");
    interpreter->Run();
    EXPECT_EQ(variable("ti")->GetInt(0), 2);
    EXPECT_EQ(variable("tf")->GetFloat(0), 2.0);
    EXPECT_STREQ(variable("ts")->GetText(0), "2.000000");
    EXPECT_EQ(variable("fi")->GetInt(0), 100);
    EXPECT_EQ(variable("ff")->GetFloat(0), 100.0);
    EXPECT_STREQ(variable("fs")->GetText(0), "100.000000");
    EXPECT_EQ(variable("vi")->GetInt(0), 0);
    // The vertex count is 100 frames × 9 = 900.
    EXPECT_EQ(variable("vi")->GetInt(1), 900);
    // A running counter reads its finished periods plus the current one.
    EXPECT_STREQ(variable("running")->GetText(0), "2.020000");
}

// Names are matched case by case. A stops after one present while a sees both, and RESETCOUNTER on
// the stopped A clears its one frame.
TEST_F(CountersTest, NamesDifferingInCaseAreTwoCounters) {
    runTimed(R"(FUNCTION("main") {
  STARTCOUNTER("a"); STARTCOUNTER("A"); PRESENT(); STOPCOUNTER("A"); PRESENT(); STOPCOUNTER("a");
  RESETCOUNTER("A");
})");
    CCounter* lower = interpreter->FindCounter("a");
    CCounter* upper = interpreter->FindCounter("A");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(lower, upper);
    EXPECT_EQ(lower->frames, 2);
    EXPECT_EQ(upper->frames, 0);
}

// Stopping, logging or resetting a name that was never started writes nothing and creates no
// counter. A present with no counter running changes nothing either.
TEST_F(CountersTest, UnknownNamesAreIgnoredAndPresentsWithoutCountersChangeNothing) {
    std::string log = runTimed(R"(FUNCTION("main") {
  PRESENT(); STOPCOUNTER("x"); LOGCOUNTER("x"); RESETCOUNTER("x");
})");
    EXPECT_EQ(log, "");
    EXPECT_EQ(interpreter->FindCounter("x"), nullptr);
}

}  // namespace
