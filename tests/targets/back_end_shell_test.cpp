// The shell both renderers share, driven through a renderer made of fakes: the resource lists and
// their lookups, the build order when the window opens, KEY, CAPTION, CLOSE with and without a
// window and inside a draw, a material that draws itself, and the frame limiter on a fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/debug_log.h"
#include "runner/interpreter.h"
#include "runner/system_calls.h"
#include "script/expression.h"
#include "script/parser.h"
#include "targets/back_end.h"
#include "tests/support/fake_frame_clock.h"
#include "tests/support/temp_folder.h"

namespace {

using Events = std::vector<std::string>;

// A resource of any kind: it records its build.
class FakeResource : public CCommandTarget {
public:
    FakeResource(CStatement* definition, Events& events) : definition(definition), events(events) {
        name.CopyFrom(definition);
    }
    void BeginDefinition() override { events.push_back(std::string("build ") + name.text); }

    ResourceName name;
    CStatement* definition;
    Events& events;
};

// A renderer of fakes: its window is a flag, an object's draw runs the material that
// RENDEROBJECTMATERIAL names once for each of its two groups.
class ShellBackEnd : public CBackEnd {
public:
    explicit ShellBackEnd(Events& events) : events(events) { captionPrefix = "Vantor Shell: "; }
    ~ShellBackEnd() override {
        DeleteResources();
        CloseWindow();
    }

    void OpenWindow(CStatement*, int) override {
        window = &windowStorage;
        BuildAll(objects);
        BuildAll(textures);
        BuildAll(pixelPrograms);
        BuildAll(vertexPrograms);
    }
    void* GetWindowHandle() override { return window; }
    void Present(CStatement*) override {
        WaitForPresent();
        presents.push_back(clock.Now());
        Presented();
    }
    void RenderObject(CStatement* statement) override {
        FakeResource* object = objects.Find(GetParamText(statement, 0));
        if (object == nullptr)
            return;
        CStatement* material = FindMaterial(GetParamText(statement, 1));
        for (int group = 0; group < 2 && material; ++group) {
            ++materialRuns;
            if (!RunBlock(material))
                break;
            // The object must still be there after its material ran (ASan sees a freed one).
            events.push_back(std::string("drew ") + object->name.text);
        }
    }

    // As both renderers: the MATERIAL block of that name, else the function.
    void UseMaterial(CStatement* statement) override {
        if (CStatement* material = FindMaterial(GetParamText(statement, 0)))
            RunBlock(material);
        else
            owner->Call(statement);
    }

    ResourceList<FakeResource> objects, textures, lights, pixelPrograms, vertexPrograms;
    void* window = nullptr;
    std::string title;
    FakeFrameClock clock;
    std::vector<int64_t> presents;
    int materialRuns = 0;

protected:
    void NewObject(CStatement* d) override { objects.Append(new FakeResource(d, events)); }
    void NewTexture(CStatement* d) override { textures.Append(new FakeResource(d, events)); }
    void NewLight(CStatement* d) override { lights.Append(new FakeResource(d, events)); }
    void NewPixelProgram(CStatement* d) override {
        pixelPrograms.Append(new FakeResource(d, events));
    }
    void NewVertexProgram(CStatement* d) override {
        vertexPrograms.Append(new FakeResource(d, events));
    }
    void DeleteResources() override {
        objects.DeleteAll();
        textures.DeleteAll();
        lights.DeleteAll();
        pixelPrograms.DeleteAll();
        vertexPrograms.DeleteAll();
    }
    void CloseWindow() override {
        // As the Direct3D 9 renderer does: the resources go with the device.
        DeleteResources();
        if (window)
            events.push_back("close window");
        window = nullptr;
    }
    void SetWindowTitle(const char* text) override {
        if (window)
            title = text;
    }

private:
    Events& events;
    int windowStorage = 0;
};

// The message queue: key presses that arrive while the script sleeps, handed to the renderer one
// a pump (or all at once when every pending message is taken); the quit message after a number of
// pumps.
class QueueSystemCalls : public SystemCalls {
public:
    bool PumpOneMessage() override {
        if (pendingKeys > 0) {
            --pendingKeys;
            backEnd->KeyPressed();
        }
        return ++pumps >= quitAfter;
    }
    bool PumpPendingMessages() override {
        for (; pendingKeys > 0; --pendingKeys) backEnd->KeyPressed();
        return ++pumps >= quitAfter;
    }
    void Sleep(int) override {
        pendingKeys += keysDuringSleep;
        keysDuringSleep = 0;
    }
    int64_t PerformanceCounter() override { return 0; }
    int64_t PerformanceFrequency() override { return 1; }

    ShellBackEnd* backEnd = nullptr;
    int pendingKeys = 0;
    int keysDuringSleep = 0;
    long pumps = 0;
    long quitAfter = 1000000;
};

class BackEndShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::close();
        DebugLog::open("run.log");
    }
    void TearDown() override {
        interpreter.reset();  // deletes the renderer
        DebugLog::close();
    }

    void load(const char* script) {
        CParser* parsed = nullptr;
        ASSERT_EQ(vnt_parse(&parsed, script), 0) << log();
        parser.reset(parsed);
        interpreter = std::make_unique<CInterpreter>(parser.get());
        backEnd = new ShellBackEnd(events);
        interpreter->SetBackEnd(backEnd);
        system.backEnd = backEnd;
        interpreter->SetSystemCalls(&system);
        backEnd->frameLimiter.SetClock(&backEnd->clock);
    }
    void run(const char* script) {
        load(script);
        interpreter->Run();
    }
    std::string log() {
        DebugLog::close();
        std::string text;
        for (char c : folder.read("run.log"))  // the log is a text file: CR LF on Windows
            if (c != '\r')
                text += c;
        DebugLog::open("run.log");
        return text;
    }

    TempFolder folder;
    Events events;
    QueueSystemCalls system;
    std::unique_ptr<CParser> parser;
    std::unique_ptr<CInterpreter> interpreter;
    ShellBackEnd* backEnd = nullptr;
};

const char kResources[] =
    "FUNCTION(\"main\") { }\n"
    "OBJECT(\"shape\") { }\n"
    "TEXTURE(\"Shape\") { }\n"
    "OBJECT(\"SHAPE\") { }\n"
    "LIGHT(\"sun\") { }\n"
    "PIXELPROGRAM(\"shade\") { }\n"
    "MATERIAL(\"stone\") { }\n"
    "VERTEXPROGRAM(\"move\") { }\n"
    "FUNCTION(\"helper\") { }\n";

TEST_F(BackEndShellTest, CreateResourcesListsEachKindApartAndLooksUpTheFirstOfAName) {
    run(kResources);
    EXPECT_EQ(backEnd->objects.count, 2);
    EXPECT_EQ(backEnd->textures.count, 1);
    EXPECT_EQ(backEnd->lights.count, 1);
    EXPECT_EQ(backEnd->pixelPrograms.count, 1);
    EXPECT_EQ(backEnd->vertexPrograms.count, 1);
    EXPECT_EQ(backEnd->FunctionCount(), 2);
    EXPECT_EQ(backEnd->MaterialCount(), 1);
    // Without regard to case, the first in definition order; each kind has its own names.
    EXPECT_EQ(backEnd->objects.Find("Shape"), backEnd->objects[0]);
    EXPECT_EQ(backEnd->textures.Find("SHAPE"), backEnd->textures[0]);
    EXPECT_EQ(backEnd->objects.Find("sun"), nullptr);
    EXPECT_EQ(backEnd->objects.Find(nullptr), nullptr);
    EXPECT_EQ(backEnd->FindMaterial("STONE"), backEnd->Material(0));
    EXPECT_EQ(backEnd->FindFunction("Helper"), backEnd->Function(1));
    EXPECT_EQ(backEnd->FindMaterial("main"), nullptr);
    // Nothing is built before the window opens.
    EXPECT_EQ(events, Events{});
}

TEST_F(BackEndShellTest, CreateResourcesTwiceReplacesTheFirstSet) {
    load(kResources);
    backEnd->CreateResources(parser->firstStatement);
    backEnd->CreateResources(parser->firstStatement);
    EXPECT_EQ(backEnd->objects.count, 2);
    EXPECT_EQ(backEnd->FunctionCount(), 2);
}

TEST_F(BackEndShellTest, WindowBuildsObjectsTexturesPixelThenVertexProgramsInDefinitionOrder) {
    run("FUNCTION(\"main\") { WINDOW(64, 64); }\n"
        "VERTEXPROGRAM(\"v\") { }\n"
        "OBJECT(\"o1\") { }\n"
        "PIXELPROGRAM(\"p\") { }\n"
        "TEXTURE(\"t\") { }\n"
        "LIGHT(\"l\") { }\n"
        "OBJECT(\"o2\") { }\n");
    EXPECT_EQ(events, (Events{"build o1", "build o2", "build t", "build p", "build v"}));
    EXPECT_EQ(interpreter->CurrentTarget(), backEnd);
}

TEST_F(BackEndShellTest, ReleaseAllUnlistsAndDeleteAllDeletesTheUnlistedToo) {
    load(kResources);
    backEnd->CreateResources(parser->firstStatement);
    int released = 0;
    backEnd->objects.ReleaseAll([&](FakeResource&) { ++released; });
    EXPECT_EQ(released, 2);
    EXPECT_EQ(backEnd->objects.count, 0);
    EXPECT_EQ(backEnd->objects.Find("shape"), nullptr);
    // Appending over an unlisted resource deletes it (ASan would see a leak otherwise).
    backEnd->objects.Append(new FakeResource(parser->firstStatement, events));
    EXPECT_EQ(backEnd->objects.count, 1);
    backEnd->objects.DeleteAll();
    EXPECT_EQ(backEnd->objects.count, 0);
}

TEST_F(BackEndShellTest, ManyKeyPressesBetweenTwoKeysGiveOneAnswer) {
    load("FUNCTION(\"main\") { }");
    EXPECT_EQ(backEnd->Key(), 0);
    for (int i = 0; i < 3; ++i) backEnd->KeyPressed();
    EXPECT_EQ(backEnd->Key(), 1);
    EXPECT_EQ(backEnd->Key(), 0);
}

// Three presses queued during a SLEEP: the first KEY takes them all and goes on at once, the
// second waits for a press that never comes, until the window is closed.
TEST_F(BackEndShellTest, KeyAnswersFromEveryPendingMessage) {
    load(
        "FUNCTION(\"main\") { WINDOW(64, 64); SLEEP(10); KEY(); LOG(\"first\\n\");"
        " KEY(); LOG(\"second\\n\"); }");
    system.keysDuringSleep = 3;
    system.quitAfter = 100;
    interpreter->Run();
    EXPECT_EQ(log(), "first\n");
    EXPECT_GE(system.pumps, 100);
}

TEST_F(BackEndShellTest, CaptionIsPrefixedAndCutToItsBuffer) {
    const std::string text(400, 'x');
    run(("FUNCTION(\"main\") { WINDOW(64, 64); CAPTION(\"" + text + "\"); }").c_str());
    EXPECT_EQ(backEnd->title, ("Vantor Shell: " + text).substr(0, 255));
}

TEST_F(BackEndShellTest, CloseEndsTheRunWithAWindowAndWithout) {
    for (const char* script : {"FUNCTION(\"main\") { WINDOW(64, 64); CLOSE(); LOG(\"after\\n\"); }",
                               "FUNCTION(\"main\") { CLOSE(); LOG(\"after\\n\"); }"}) {
        events.clear();
        run(script);
        EXPECT_TRUE(interpreter->QuitRequested()) << script;
        EXPECT_EQ(backEnd->window, nullptr) << script;
        EXPECT_EQ(log(), "") << script;
    }
}

// CLOSE inside the material block of an object being drawn: the draw in progress keeps its object,
// the run ends at the next statement and the window goes with the renderer.
TEST_F(BackEndShellTest, CloseInsideAMaterialBlockKeepsTheObjectBeingDrawn) {
    run("FUNCTION(\"main\") { WINDOW(64, 64); RENDEROBJECTMATERIAL(\"o\", \"m\");"
        " LOG(\"after\\n\"); }\n"
        "OBJECT(\"o\") { }\n"
        "MATERIAL(\"m\") { CLOSE(); LOG(\"in material\\n\"); }\n");
    EXPECT_TRUE(interpreter->QuitRequested());
    EXPECT_EQ(events, (Events{"build o"}));  // the draw stopped; nothing was closed yet
    EXPECT_EQ(backEnd->materialRuns, 1);
    EXPECT_EQ(log(), "");
    interpreter.reset();
    EXPECT_EQ(events, (Events{"build o", "close window"}));
}

// A material that draws its own object: one line, the draw stops, and the script goes on after
// the outermost draw.
TEST_F(BackEndShellTest, AMaterialThatDrawsItselfIsBoundedLikeCall) {
    run("FUNCTION(\"main\") { WINDOW(64, 64); RENDEROBJECTMATERIAL(\"o\", \"m\");"
        " LOG(\"after\\n\"); }\n"
        "OBJECT(\"o\") { }\n"
        "MATERIAL(\"m\") { RENDEROBJECTMATERIAL(\"o\", \"m\"); }\n");
    EXPECT_EQ(
        log(),
        "RENDEROBJECTMATERIAL at line 3: cannot run the block of m: blocks nested too deeply\n"
        "after\n");
    // Each level ran its material once: the second group of every level was never reached.
    EXPECT_LE(backEnd->materialRuns, CInterpreter::kMaxBlockDepth + 1);
    EXPECT_FALSE(interpreter->QuitRequested());
}

// A recursion whose every level runs a block for the renderer hits the nesting bound at a
// statement that no other renderer block encloses: that statement alone is refused, with its
// line, the recursion ends at the refused CALL after it, and main goes on after its call.
TEST_F(BackEndShellTest, ABlockRefusedOutsideAnyOtherEndsOnlyItsStatement) {
    const std::string refusedCall = "cannot call function rec: calls nested too deeply\n";
    const std::string bound = ": blocks nested too deeply\n";
    const struct {
        const char* what;
        const char* script;
        std::string log;
    } cases[] = {
        {"USEMATERIAL's block",
         "FUNCTION(\"main\") { CALL(\"rec\"); LOG(\"after\\n\"); }\n"
         "FUNCTION(\"rec\") { USEMATERIAL(\"m\"); CALL(\"rec\"); }\n"
         "MATERIAL(\"m\") { }\n",
         "USEMATERIAL at line 2: cannot run the block of m" + bound + refusedCall + "after\n"},
        {"the material block of a draw",
         "FUNCTION(\"main\") { WINDOW(64, 64); CALL(\"rec\"); LOG(\"after\\n\"); }\n"
         "FUNCTION(\"rec\") {\n RENDEROBJECTMATERIAL(\"o\", \"m\"); CALL(\"rec\"); }\n"
         "OBJECT(\"o\") { }\n"
         "MATERIAL(\"m\") { }\n",
         "RENDEROBJECTMATERIAL at line 3: cannot run the block of m" + bound + refusedCall +
             "after\n"},
        // The deepest level, after its refused CALL, opens the window once.
        {"an OBJECT block that WINDOW builds",
         "INT n;\n"
         "FUNCTION(\"main\") { CALL(\"rec\"); LOG(\"after\\n\"); }\n"
         "FUNCTION(\"rec\") { n = n + 1; CALL(\"rec\");\n"
         " IF(n > 0) { n = 0; WINDOW(64, 64); } }\n"
         "OBJECT(\"o\") { }\n",
         refusedCall + "WINDOW at line 4: cannot run the block of o" + bound + "after\n"},
    };
    for (const auto& c : cases) {
        events.clear();
        run(c.script);
        EXPECT_EQ(log(), c.log) << c.what;
        EXPECT_FALSE(interpreter->QuitRequested()) << c.what;
    }
}

// Presents of a MAXFPS(40) loop on a clock whose sleeps return early or late: every gap is at
// least the 25 ms interval.
TEST_F(BackEndShellTest, PresentsOfALimitedLoopAreNeverCloserThanTheInterval) {
    load("INT i; FUNCTION(\"main\") { MAXFPS(40); FOR(i = 0; i < 60; i = i + 1) { PRESENT(); } }");
    const int64_t errors[] = {0, -900, 300, -999, 15000, -500};
    int step = 0;
    for (int64_t error : errors) {
        backEnd->presents.clear();
        backEnd->clock.sleepError = error;
        backEnd->clock.AdvanceMs(step++);
        interpreter->Run();
        ASSERT_EQ(backEnd->presents.size(), 60u);
        for (size_t i = 1; i < backEnd->presents.size(); ++i)
            EXPECT_GE(backEnd->presents[i] - backEnd->presents[i - 1],
                      25 * FakeFrameClock::kTicksPerMs)
                << "present " << i << " with sleeps off by " << error;
    }
}

}  // namespace
