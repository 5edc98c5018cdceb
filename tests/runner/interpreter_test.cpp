// The interpreter's own constructs, run on parsed scripts against a recording renderer and a
// fake message queue.
#include "runner/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/debug_log.h"
#include "runner/back_end_null.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/parser.h"
#include "tests/runner/script_run.h"

namespace {

using InterpreterTest = ScriptRunTest;

// One row of kScripts. The name labels the trace, the script is parsed and run, and log is the
// exact text that main writes.
struct ScriptCase {
    const char* name;
    const char* script;
    const char* log;
};

// BREAK(n) is expected to leave n + 1 of the IF and loop blocks around it: 0 leaves the IF, 1 the
// IF and its loop, 2 the IF and two loops. In the loops row, the FOR over the array assigns and
// tests a[0], logging 2 and 1. FOREACH stores 7 / 2, 2.9 and "4" into the INT n as 3, 2 and 4.
// Since i is still 0, the last FOREACH ends with 0.25. In the RENDERTOOBJECT row the WHILE body
// runs once.
const ScriptCase kScripts[] = {
    {"main is found without regard to case", R"(FUNCTION("MAIN") { LOG("ran"); })", "ran"},
    {"without main nothing runs", R"(FUNCTION("other") { LOG("ran"); })", ""},
    {"top-level statements never run",
     R"(INT n; n = 3; LOG("top"); FUNCTION("main") { LOG(str(n)); })", "0"},
    {"BREAK(0) ends only the IF around it", R"(INT i;
FUNCTION("main") {
  WHILE(i < 5) { i = i + 1; IF(i == 2) { BREAK(0); LOG("no"); } LOG(str(i)); }
})",
     "12345"},
    {"BREAK(1) ends the loop around the IF", R"(INT i;
FUNCTION("main") {
  WHILE(1) { i = i + 1; IF(i == 3) { BREAK(1); } LOG(str(i)); }
  LOG("|after");
})",
     "12|after"},
    {"BREAK(2) leaves two loops and an IF", R"(INT i; INT j;
FUNCTION("main") {
  WHILE(1) { WHILE(1) { j = j + 1; IF(j == 2) { BREAK(2); } LOG(str(j)); } LOG("no"); }
  LOG("|after");
})",
     "1|after"},
    {"a BREAK ends a called function only", R"(
FUNCTION("f") { LOG("f"); BREAK(0); LOG("no"); }
FUNCTION("main") { CALL("f"); LOG("|after"); })",
     "f|after"},
    {"a BREAK code that reaches main's body ends main", R"(INT i;
FUNCTION("main") { FOR(i = 0; 1; i = i + 1) { BREAK(4); } LOG("no"); })",
     ""},
    {"a negative BREAK does nothing", R"(FUNCTION("main") { BREAK(-1); LOG("on"); })", "on"},
    {"FOR runs with 0, 1, 2 and leaves 3", R"(INT i;
FUNCTION("main") { FOR(i = 0; i < 3; i = i + 1) { LOG(str(i)); } LOG("|" + str(i)); })",
     "012|3"},
    {"loops over floats and array elements, FOREACH of numbers and texts", R"(INT i, a[3], n;
FLOAT f;
FUNCTION("main") {
  FOR(f = 0.5; f < 2; f = f + 0.5) { LOG(str(f) + " "); }
  FOR(a = 2; a > 0; a = a - 1) { LOG(str(a[0])); }
  FOREACH(n, 7 / 2, 2.9, "4") { LOG(str(n)); }
  FOREACH(f, 1, i + 0.25) { LOG(" " + str(f)); }
})",
     "0.500000 1.000000 1.500000 21324 1.000000 0.250000"},
    {"FOREACH sets each value in turn", R"(STRING s;
FUNCTION("main") { FOREACH(s, "a", "b") { LOG(s); } })",
     "ab"},
    {"IF, ELSE and IFNOT", R"(
FUNCTION("main") {
  IF(0) { LOG("a"); } ELSE { LOG("b"); }
  IF(1) { LOG("c"); } ELSE { LOG("d"); }
  IFNOT(0) { LOG("e"); }
  IFNOT(1) { LOG("f"); }
})",
     "bce"},
    {"conditions are read as int", R"(
FUNCTION("main") { IF(0.9) { LOG("a"); } WHILE(0.5) { LOG("b"); } IFNOT(0.5) { LOG("c"); } })",
     "c"},
    {"unknown CALL logs and goes on", R"(FUNCTION("main") { CALL("nothing"); LOG("next"); })",
     "cannot find function nothing\nnext"},
    {"CALL finds its function without regard to case", R"(
FUNCTION("main") { CALL("Helper"); }
FUNCTION("HELPER") { LOG("h"); })",
     "h"},
    {"functions nested in a body cannot be called", R"(
FUNCTION("main") { FUNCTION("inner") { LOG("no"); } CALL("inner"); })",
     "cannot find function inner\n"},
    {"runaway recursion ends with one line", R"(FUNCTION("main") { CALL("main"); })",
     "cannot call function main: calls nested too deeply\n"},
    {"LOG writes its text as it stands", R"(FUNCTION("main") { LOG("100% %s %d %n\n"); })",
     "100% %s %d %n\n"},
    {"assignments reach elements, not beyond", R"(INT a[3]; FLOAT f; STRING t;
FUNCTION("main") {
  a[1] = 5; a[7] = 9; a[-1] = 9; f = 7 / 2; t = 1.5;
  LOG(str(a[0]) + str(a[1]) + str(a[2]) + " " + str(f) + " " + t);
})",
     "050 3.000000 1.500000"},
    {"RENDERTOOBJECT keeps a BREAK in its body", R"(
FUNCTION("main") { WHILE(1) { RENDERTOOBJECT("o") { BREAK(3); LOG("no"); } LOG("yes"); BREAK(0); } })",
     "yes"},
};

TEST_F(InterpreterTest, ScriptsLogWhatTheyCompute) {
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.name);
        // load allocates a new interpreter, so the previous one is deleted first, along with the
        // renderer it owns. The shared events list is cleared so that each case starts empty.
        delete interpreter;
        interpreter = nullptr;
        events.clear();
        EXPECT_EQ(run(c.script), c.log);
    }
}

// An interpreter whose Assign counts before it assigns.
class CountingInterpreter : public CInterpreter {
public:
    using CInterpreter::CInterpreter;
    // The count rises before the base Assign runs, so every assignment routed through this method
    // is counted once.
    void Assign(CStatement* statement, int targetIndex, int valueIndex) override {
        ++assignments;
        CInterpreter::Assign(statement, targetIndex, valueIndex);
    }
    int assignments = 0;
};

// The loops run assignments directly only for the interpreter itself: a subclass's Assign still
// sees each one, the FOR's own and those of the bodies.
TEST_F(InterpreterTest, ASubclassSeesEveryAssignmentOfTheLoops) {
    load(R"(INT i, x;
FUNCTION("main") { FOR(i = 0; i < 3; i = i + 1) { x = x + i; } WHILE(i > 0) { i = i - 1; } })");
    // The interpreter that load built is replaced. The counting one gets the same system calls and
    // a new recording renderer, and it takes ownership of that renderer as the base one did.
    CountingInterpreter* counting = new CountingInterpreter(parser.get());
    delete interpreter;
    interpreter = counting;
    interpreter->SetSystemCalls(&system);
    renderer = new RecordingTarget("base", events);
    interpreter->SetBackEnd(renderer);
    interpreter->Run();
    // FOR: 1 + 3 increments + 3 bodies; WHILE: 3 bodies.
    EXPECT_EQ(counting->assignments, 10);
    // x sums 0, 1 and 2, and the WHILE counts i back down from 3 to 0.
    EXPECT_EQ(parser->variable("x")->GetInt(0), 3);
    EXPECT_EQ(parser->variable("i")->GetInt(0), 0);
}

TEST_F(InterpreterTest, RendererCreatesResourcesOnceBeforeMain) {
    // Only CreateResources comes before the CLEAR from main, and it comes once.
    run(R"(FUNCTION("main") { CLEAR(1, 1, 1); })");
    EXPECT_EQ(events_text(), "base:CreateResources base:Clear");
}

TEST_F(InterpreterTest, OneMessageIsTakenBeforeEveryStatement) {
    run(R"(INT i; FUNCTION("main") { i = 1; IF(1) { i = 2; i = 3; } })");
    // i = 1, IF, i = 2, i = 3.
    EXPECT_EQ(system.pumps, 4);
}

TEST_F(InterpreterTest, QuitFromThePumpStopsNestedLoops) {
    // The 50th pump reports the quit, and so does every pump after it.
    system.quitAfter = 50;
    // Three nested endless loops, the innermost holding only a self-assignment, must still end
    // once the quit arrives.
    std::string log = run(R"(INT i;
FUNCTION("main") { WHILE(1) { FOR(i = 0; 1; i = i + 1) { WHILE(1) { i = i; } } } LOG("no"); })");
    EXPECT_EQ(log, "");
    EXPECT_TRUE(interpreter->QuitRequested());
    // The quit arrives with the 50th message; at most the statement after the loops still takes
    // its message before it is refused.
    EXPECT_LE(system.pumps, 51);
}

TEST_F(InterpreterTest, EmptyLoopBodiesStillTakeMessages) {
    // None of these bodies has a statement, so the loops themselves must take messages for the
    // quit to reach them.
    const char* loops[] = {
        R"(FUNCTION("main") { WHILE(1) { } })",
        R"(INT i; FUNCTION("main") { FOR(i = 0; 1; i = i) { } })",
        R"(INT i; FUNCTION("main") { FOR(i = 0; 1; i = i) { WHILE(1) { } } })",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        delete interpreter;
        interpreter = nullptr;
        // system outlives each interpreter, so its count and quit point are reset for every
        // script.
        system.pumps = 0;
        system.quitAfter = 20;
        run(loop);
        EXPECT_TRUE(interpreter->QuitRequested());
        // Exactly 20 pumps: the quit stops the loop at once, and nothing after it takes a message.
        EXPECT_EQ(system.pumps, 20);
    }
}

TEST_F(InterpreterTest, QuitSetDirectlyStopsTheScript) {
    load(R"(INT i; FUNCTION("main") { WHILE(1) { i = i + 1; IF(i == 10) { CLOSE(); } } })");
    // A renderer whose CLOSE quits the run, as closing its window does.
    delete interpreter;
    // The interpreter that load built is replaced by one whose back end is a CBackEndNull, so
    // CLOSE reaches that back end instead of the recording renderer.
    interpreter = new CInterpreter(parser.get());
    interpreter->SetSystemCalls(&system);
    interpreter->SetBackEnd(new CBackEndNull);
    interpreter->Run();
    EXPECT_TRUE(interpreter->QuitRequested());
    // i is 10 because the loop stops right after the CLOSE, before another increment.
    EXPECT_EQ(parser->variable("i")->GetInt(0), 10);
}

TEST_F(InterpreterTest, KeyRepeatsUntilTheRendererAnswers) {
    load(R"(FUNCTION("main") { LOG("a"); KEY(); LOG("b"); })");
    // Any non-null pointer counts as a window, so the renderer's own address is used.
    renderer->windowHandle = renderer;
    // Three 0 answers and then 1 make KEY ask four times.
    renderer->keyAnswers = {0, 0, 0, 1};
    interpreter->Run();
    EXPECT_EQ(events_text(), "base:CreateResources base:Key base:Key base:Key base:Key");
    // LOG, KEY four times, LOG: each after one message, and each KEY takes every pending one.
    EXPECT_EQ(system.pumps, 6 + 4);
    EXPECT_EQ(readLog(), "ab");
}

TEST_F(InterpreterTest, KeyGoesOnAtOnceWithoutAWindow) {
    load(R"(FUNCTION("main") { KEY(); LOG("b"); })");
    // Without a window, KEY asks once and goes on even though the answer is 0.
    renderer->keyAnswers = {0, 0, 0};
    interpreter->Run();
    EXPECT_EQ(events_text(), "base:CreateResources base:Key");
}

TEST_F(InterpreterTest, KeyEndsWhenTheWindowCloses) {
    load(R"(FUNCTION("main") { KEY(); LOG("no"); })");
    renderer->windowHandle = renderer;
    renderer->keyAnswers = std::vector<int>(100, 0);
    // The quit on the 5th pump ends the waiting KEY. The 100 zero answers would otherwise keep it
    // asking, and the LOG after it never runs.
    system.quitAfter = 5;
    interpreter->Run();
    EXPECT_EQ(readLog(), "");
    EXPECT_EQ(system.pumps, 5);
}

TEST_F(InterpreterTest, SleepTakesMillisecondsAndNeverANegativeTime) {
    run(R"(FUNCTION("main") { SLEEP(25); SLEEP(-3); SLEEP(1.9); })");
    // SLEEP(-3) is expected as 0 and SLEEP(1.9) as 1, so the time is cut to an integer and held at
    // zero or above. The sleeps land in the same event list as the renderer's operations.
    EXPECT_EQ(events_text(), "base:CreateResources sleep:25 sleep:0 sleep:1");
}

// The renderers build a resource by push, block, pop: the block's commands reach the resource,
// KEY still asks the renderer.
TEST_F(InterpreterTest, DefinitionBlocksRunAgainstThePushedResource) {
    load(R"(OBJECT("o") { BEGIN(TRIANGLES); VERTEX3F(0, 0, 0); KEY(); END(); }
FUNCTION("main") { })");
    // The OBJECT statement comes first in the script, and its body is run by hand against a target
    // pushed here.
    CStatement* object = parser->firstStatement;
    ASSERT_EQ(object->id, CMD_OBJECT);
    RecordingTarget resource("o", events);
    RecordingTarget inner("inner", events);
    // A push records BeginDefinition on the pushed target and a pop records EndDefinition, so the
    // events nest like brackets.
    interpreter->PushTarget(&resource);
    // Commands in the block reach the target on top. KEY is the exception: the expected events
    // show it going to the base renderer.
    interpreter->ExecuteBlock(object->body);
    interpreter->PushTarget(&inner);
    EXPECT_EQ(interpreter->CurrentTarget(), &inner);
    interpreter->PopTarget();
    EXPECT_EQ(interpreter->CurrentTarget(), &resource);
    interpreter->PopTarget();
    EXPECT_EQ(interpreter->CurrentTarget(), renderer);
    EXPECT_EQ(events_text(),
              "o:BeginDefinition o:Begin o:Vertex3f base:Key o:End inner:BeginDefinition "
              "inner:EndDefinition o:EndDefinition");

    // A pop without its push leaves the renderer at the bottom.
    events.clear();
    // A pop with only the renderer left records nothing and leaves the renderer in place.
    interpreter->PopTarget();
    interpreter->PushTarget(&resource);
    interpreter->PopTarget();
    EXPECT_EQ(interpreter->CurrentTarget(), renderer);
    EXPECT_EQ(interpreter->BaseTarget(), renderer);
    EXPECT_EQ(events_text(), "o:BeginDefinition o:EndDefinition");
}

TEST_F(InterpreterTest, RenderToObjectBracketsItsBodyOnTheRenderer) {
    // The name is an expression, evaluated to obj before it reaches the renderer, and 1 is the
    // capture argument it receives.
    load(R"(FUNCTION("main") { RENDERTOOBJECT("ob" + "j") { CLEAR(1, 1, 1); } })");
    RecordingTarget resource("resource", events);
    interpreter->Run();
    EXPECT_EQ(events_text(),
              "base:CreateResources base:BeginRenderToObject(obj,1) base:Clear "
              "base:EndRenderToObject");
}

}  // namespace
