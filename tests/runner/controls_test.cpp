// The Controls window against a fake of its Windows calls: which variable each row feeds, the
// slider's grid and the colour bytes, the layout, GETCONTROLS and CLEARCONTROLS, and that no
// message ever reaches a row that is going or an interpreter that has gone.
#include "runner/controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "script/commands.h"
#include "script/parser.h"
#include "tests/runner/fake_controls.h"
#include "tests/runner/script_run.h"

namespace {

// NaN is not a valid value, so the cases using it show what each function falls back to.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(SliderGridTest, PositionHoldsTheValueInTheRangeAndTruncates) {
    struct Case {
        double value;
        float minimum;
        float maximum;
        int position;
    };
    // Position is the value's share of the range times 1000, held to 0..1000 and truncated. So
    // 3.3333 in 0..10 gives 333.33 and then 333. A reversed range counts from its first bound:
    // 0.25 in 1..0 gives (0.25-1)/(0-1) = 0.75, so 750. A range of no width, a NaN value or an
    // infinite end gives 0.
    const Case cases[] = {
        {3.3333, 0.0f, 10.0f, 333}, {7.77777, 0.0f, 10.0f, 777}, {0.7, 0.0f, 1.0f, 700},
        {-5.0, 0.0f, 10.0f, 0},     {15.0, 0.0f, 10.0f, 1000},   {10.0, 0.0f, 10.0f, 1000},
        {0.0, -1.0f, 1.0f, 500},    {0.25, 1.0f, 0.0f, 750},     {2.0, 1.0f, 0.0f, 0},
        {5.0, 5.0f, 5.0f, 0},       {7.0, 5.0f, 5.0f, 0},        {kNaN, 0.0f, 1.0f, 0},
        {1.0, 0.0f, kInfinity, 0},  {1.0, -kInfinity, 0.0f, 0},  {1e300, 0.0f, 1.0f, 1000},
        {-1e300, -3e38f, 3e38f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sliderPosition(c.value, c.minimum, c.maximum), c.position)
            << c.value << " in " << c.minimum << ".." << c.maximum;
}

TEST(SliderGridTest, ValueIsTheStepsShareOfTheRangeInSinglePrecision) {
    EXPECT_EQ(sliderValue(333, 0.0f, 10.0f), 3.33f);
    EXPECT_EQ(sliderValue(777, 0.0f, 10.0f), 7.77f);
    EXPECT_EQ(sliderValue(1000, -2.0f, 2.0f), 2.0f);
    EXPECT_EQ(sliderValue(250, 1.0f, 0.0f), 0.75f);
    EXPECT_EQ(sliderValue(0, 5.0f, 5.0f), 5.0f);
    EXPECT_EQ(sliderValue(0, 0.0f, kInfinity), 0.0f);
}

// The byte is the component times 255, held to 0..255 and truncated. So 0.5 gives 127.5 and then
// 127, and 0.999 gives 254.745 and then 254. NaN gives 0, while 2.0 and 1e300 give 255.
TEST(ColorByteTest, ScalesHoldsAndTruncates) {
    const double components[] = {1.0, 0.5, 0.0, -1.0, 2.0, 0.999, kNaN, 1e300};
    const int bytes[] = {255, 127, 0, 0, 255, 254, 0, 255};
    for (size_t i = 0; i < sizeof(bytes) / sizeof(bytes[0]); ++i)
        EXPECT_EQ(colorByte(components[i]), bytes[i]) << components[i];
}

TEST(ControlsPlacementTest, MovesOntoTheScreen) {
    struct Case {
        ScreenRect outer;
        int screenWidth;
        ScreenRect placed;
    };
    // Rects are written left, top, right, bottom. A window above the screen moves down to 0 and
    // keeps its height. One past the right edge moves left and keeps its width, as 1500..1826
    // becomes 1274..1600. Both moves can apply at once.
    const Case cases[] = {
        {{640, -22, 966, 4}, 1600, {640, 0, 966, 26}},
        {{1500, 10, 1826, 40}, 1600, {1274, 10, 1600, 40}},
        {{1500, -5, 1826, 40}, 1600, {1274, 0, 1600, 45}},
        {{100, 0, 426, 30}, 1600, {100, 0, 426, 30}},
    };
    for (const Case& c : cases) {
        const ScreenRect placed = placeControlsWindow(c.outer, c.screenWidth);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

// Runs scripts with FakeControlsSystem in place of the Windows calls. user, when set, runs at each
// PRESENT, the only point where a test can act as the user while main runs.
class ControlsTest : public ScriptRunTest {
protected:
    // Runs main of the script with the fake windows; onPresent lets the user act in between.
    std::string runWithControls(const char* script) {
        load(script);
        // load leaves interpreter null when the script does not parse, and the marker string then
        // makes the test fail on its log.
        if (!interpreter)
            return "(not parsed)";
        interpreter->SetControlsSystem(&controls);
        renderer->onPresent = [this] {
            if (user)
                user();
        };
        // The log length is noted so that only the lines written by this run are returned.
        logSeen = readLog().size();
        interpreter->Run();
        return readLog().substr(logSeen);
    }
    CVariable* variable(const char* name) { return parser->variable(name); }
    CControlSlider* slider(int index) {
        // Gives null when the row at index is of another kind.
        return dynamic_cast<CControlSlider*>(interpreter->Control(index));
    }
    CControlColor* color(int index) {
        return dynamic_cast<CControlColor*>(interpreter->Control(index));
    }
    FakeWindow* only(ControlsSystem::ChildKind kind) {
        std::vector<FakeWindow*> found = controls.children(kind);
        // Fails the test unless exactly one child of that kind exists, and returns null instead of
        // reading an empty list.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found[0];
    }

    FakeControlsSystem controls;
    std::function<void()> user;
};

TEST_F(ControlsTest, SliderStartsOnTheGridAndTheVariableKeepsItsValueUntilGetControls) {
    runWithControls(R"(FLOAT v; FLOAT before;
FUNCTION("main") {
  v = 3.3333;
  CONTROLSLIDER("speed", v, 0, 10);
  before = v;
  GETCONTROLS();
})");
    ASSERT_EQ(interpreter->ControlCount(), 1);
    FakeWindow* trackbar = only(ControlsSystem::kTrackbar);
    ASSERT_NE(trackbar, nullptr);
    // 3.3333 in 0..10 lands on step 333 of a 0..1000 trackbar, with ticks at the three quarters.
    EXPECT_EQ(trackbar->position, 333);
    EXPECT_EQ(trackbar->rangeMinimum, 0);
    EXPECT_EQ(trackbar->rangeMaximum, 1000);
    EXPECT_EQ(trackbar->ticks, (std::vector<int>{250, 500, 750}));
    // The row holds the grid's value, 3.33f, not the variable's 3.3333.
    EXPECT_EQ(slider(0)->Value(), 3.33f);
    EXPECT_EQ(only(ControlsSystem::kValueBox)->text, "3.330000");
    // before was read right after CONTROLSLIDER, so making the row left the variable untouched.
    EXPECT_DOUBLE_EQ(variable("before")->GetFloat(0), 3.3333);
    // GETCONTROLS writes the float grid value widened to double, not 3.33 as a double.
    EXPECT_EQ(variable("v")->GetFloat(0), static_cast<double>(3.33f));
}

TEST_F(ControlsTest, ValueOutsideTheRangeStartsAtTheNearerEnd) {
    runWithControls(R"(FLOAT low; FLOAT high;
FUNCTION("main") {
  low = -4; high = 99;
  CONTROLSLIDER("low", low, 1, 2);
  CONTROLSLIDER("high", high, 1, 2);
  GETCONTROLS();
})");
    // -4 in 1..2 is held to position 0, giving 1, and 99 is held to 1000, giving 2.
    EXPECT_EQ(variable("low")->GetFloat(0), 1.0);
    EXPECT_EQ(variable("high")->GetFloat(0), 2.0);
}

TEST_F(ControlsTest, MovingTheTrackbarReachesTheScriptAtItsNextGetControls) {
    // Runs at PRESENT: step 250 of 0..10 is 2.5.
    user = [this] {
        FakeWindow* trackbar = only(ControlsSystem::kTrackbar);
        EXPECT_TRUE(controls.dragTrackbar(trackbar, 250));
    };
    const std::string log = runWithControls(R"(FLOAT v;
FUNCTION("main") {
  v = 9;
  CONTROLSLIDER("v", v, 0, 10);
  PRESENT();
  LOG("before " + str(v) + "\n");
  GETCONTROLS();
  LOG("after " + str(v) + "\n");
})");
    // The log shows 9 until GETCONTROLS copies the row into v.
    EXPECT_EQ(log, "before 9.000000\nafter 2.500000\n");
    EXPECT_EQ(only(ControlsSystem::kValueBox)->text, "2.500000");
    EXPECT_EQ(only(ControlsSystem::kTrackbar)->position, 250);
}

TEST_F(ControlsTest, TrackbarStaysWhereItWasMovedWhenTheBoxCannotShowItsStep) {
    // Six decimals cannot tell the steps of this range apart: the box's text must not pull
    // the trackbar back to another step.
    runWithControls(R"(FLOAT v;
FUNCTION("main") { CONTROLSLIDER("tiny", v, 0, 0.001); })");
    FakeWindow* trackbar = only(ControlsSystem::kTrackbar);
    // Step 1 of the range 0..0.001 is a millionth.
    ASSERT_TRUE(controls.dragTrackbar(trackbar, 1));
    // Updating the box's text did not move the trackbar to another step.
    EXPECT_EQ(trackbar->position, 1);
    EXPECT_EQ(slider(0)->Value(), sliderValue(1, 0.0f, 0.001f));
    EXPECT_EQ(only(ControlsSystem::kValueBox)->text, "0.000001");
}

TEST_F(ControlsTest, TypingMovesTheTrackbarAndKeepsTheTypedText) {
    runWithControls(R"(FLOAT v;
FUNCTION("main") { CONTROLSLIDER("v", v, 0, 10); })");
    FakeWindow* box = only(ControlsSystem::kValueBox);
    // 7.77777 is 777.777 steps, truncated to 777, and the box keeps the text as typed instead of
    // the formatted value.
    controls.type(box, "7.77777");
    EXPECT_EQ(only(ControlsSystem::kTrackbar)->position, 777);
    EXPECT_EQ(slider(0)->Value(), 7.77f);
    EXPECT_EQ(box->text, "7.77777");
    // Called directly, after Run, with no statement.
    interpreter->GetControls(nullptr);
    EXPECT_EQ(variable("v")->GetFloat(0), static_cast<double>(7.77f));
}

TEST_F(ControlsTest, TypedTextIsReadUpTo255CharactersAndHeldInTheRange) {
    runWithControls(R"(FLOAT v;
FUNCTION("main") { CONTROLSLIDER("v", v, -1, 1); })");
    // The text is read through a 256-byte buffer, 255 characters and a terminator. 255 nines is
    // still far above 1, so the value is held to the maximum.
    controls.type(only(ControlsSystem::kValueBox), std::string(5000, '9'));
    EXPECT_EQ(controls.lastTextBufferSize, 256);
    EXPECT_EQ(slider(0)->Value(), 1.0f);
    // Text that is not a number reads as 0, which in -1..1 is step 500.
    controls.type(only(ControlsSystem::kValueBox), "not a number");
    EXPECT_EQ(only(ControlsSystem::kTrackbar)->position, 500);
    EXPECT_EQ(slider(0)->Value(), 0.0f);
}

// In the range 2..2 the trackbar sits at 0, and GETCONTROLS writes 2 even though v was 3. Neither
// a drag to 600 nor typing 5 changes the value.
TEST_F(ControlsTest, RangeOfNoWidthStaysAtItsMinimum) {
    runWithControls(R"(FLOAT v;
FUNCTION("main") {
  v = 3;
  CONTROLSLIDER("flat", v, 2, 2);
  GETCONTROLS();
})");
    EXPECT_EQ(only(ControlsSystem::kTrackbar)->position, 0);
    EXPECT_EQ(variable("v")->GetFloat(0), 2.0);
    EXPECT_TRUE(controls.dragTrackbar(only(ControlsSystem::kTrackbar), 600));
    controls.type(only(ControlsSystem::kValueBox), "5");
    interpreter->GetControls(nullptr);
    EXPECT_EQ(variable("v")->GetFloat(0), 2.0);
}

// 7 in 0..10 is exactly step 700, so count stays 7. The STRING "2.5" is read as a number and
// written back with six decimals. list[9] lies past the three elements yet still makes a row, four
// rows in all, and no other element changes.
TEST_F(ControlsTest, SliderFeedsEachVariableTypeAndArrayElement) {
    runWithControls(R"(INT count; STRING name; FLOAT list[3];
FUNCTION("main") {
  count = 7; name = "2.5"; list[1] = 0.5;
  CONTROLSLIDER("count", count, 0, 10);
  CONTROLSLIDER("name", name, 0, 10);
  CONTROLSLIDER("element", list[1], 0, 1);
  CONTROLSLIDER("outside", list[9], 0, 1);
  GETCONTROLS();
})");
    ASSERT_EQ(interpreter->ControlCount(), 4);
    EXPECT_EQ(variable("count")->GetInt(0), 7);
    EXPECT_STREQ(variable("name")->GetText(0), "2.500000");
    EXPECT_EQ(variable("list")->GetFloat(1), 0.5);
    EXPECT_EQ(variable("list")->GetFloat(0), 0.0);
    EXPECT_EQ(variable("list")->GetFloat(2), 0.0);
}

TEST_F(ControlsTest, ColorRowShowsItsBytesAndTakesThePickedColour) {
    runWithControls(R"(FLOAT r; FLOAT g; FLOAT b;
FUNCTION("main") {
  r = 1; g = 0.5; b = 0;
  CONTROLCOLOR("tint", r, g, b);
})");
    FakeWindow* swatch = only(ControlsSystem::kSwatch);
    ASSERT_NE(swatch, nullptr);
    intptr_t result = 0;
    // The fake returns the brush as a pointer to its ColorBytes. Here 1, 0.5 and 0 become 255, 127
    // (from 127.5, truncated) and 0.
    ASSERT_TRUE(controls.send(kMessageColorStatic, 0, swatch, &result));
    const ColorBytes* brush = reinterpret_cast<const ColorBytes*>(result);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->red, 255);
    EXPECT_EQ(brush->green, 127);
    EXPECT_EQ(brush->blue, 0);
    // A second paint replaces the brush: one stays alive besides the two fonts.
    ASSERT_TRUE(controls.send(kMessageColorStatic, 0, swatch, &result));
    // Two fonts and one brush remain, so the second paint freed the first brush.
    EXPECT_EQ(controls.liveObjects.size(), 3u);

    // Stands for the colour dialog, accepting with the colour picked.
    controls.chooseColor = [](ColorBytes& color) {
        color = {10, 20, 255};
        return true;
    };
    EXPECT_TRUE(controls.click(swatch));
    // The dialog is owned by the Controls window and opens at the row's current bytes.
    EXPECT_EQ(controls.dialogOwner, controls.controlsWindow());
    EXPECT_EQ(controls.dialogStart.red, 255);
    EXPECT_EQ(controls.dialogStart.green, 127);
    EXPECT_EQ(controls.repaints, 1);
    // The variable keeps its value until GETCONTROLS.
    EXPECT_DOUBLE_EQ(variable("r")->GetFloat(0), 1.0);
    interpreter->GetControls(nullptr);
    // Each picked byte is divided by 255 and stored as a float, so 10 becomes float(10/255.0) and
    // 255 becomes exactly 1.
    EXPECT_EQ(variable("r")->GetFloat(0), static_cast<double>(static_cast<float>(10 / 255.0)));
    EXPECT_EQ(variable("g")->GetFloat(0), static_cast<double>(static_cast<float>(20 / 255.0)));
    EXPECT_EQ(variable("b")->GetFloat(0), 1.0);
}

TEST_F(ControlsTest, CancelledColourDialogChangesNothing) {
    // No chooseColor is set in this test, so this click counts as a cancel.
    runWithControls(R"(FLOAT r; FLOAT g; FLOAT b;
FUNCTION("main") { r = 0.2; g = 0.4; b = 0.6; CONTROLCOLOR("tint", r, g, b); })");
    EXPECT_TRUE(controls.click(only(ControlsSystem::kSwatch)));
    EXPECT_EQ(controls.dialogsOpened, 1);
    // A cancelled dialog repaints nothing.
    EXPECT_EQ(controls.repaints, 0);
    interpreter->GetControls(nullptr);
    // What is written back is the row's single-precision copies of 0.2 and 0.6.
    EXPECT_EQ(variable("r")->GetFloat(0), static_cast<double>(0.2f));
    EXPECT_EQ(variable("b")->GetFloat(0), static_cast<double>(0.6f));
}

TEST_F(ControlsTest, RowsAreLaidOutBesideTheRenderersWindow) {
    // Uses load instead of runWithControls, so the renderer's window and rect can be set before
    // Run.
    load(R"(FLOAT v; FLOAT r;
FUNCTION("main") {
  CONTROLSTATIC("A line of text");
  CONTROLSLIDER("v", v, 0, 1);
  CONTROLCOLOR("c", r, r, r);
})");
    interpreter->SetControlsSystem(&controls);
    int rendererWindow = 0;
    renderer->windowHandle = &rendererWindow;
    controls.rendererWindow = &rendererWindow;
    controls.rendererRect = {10, 20, 650, 520};
    interpreter->Run();

    FakeWindow* window = controls.controlsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->owner, &rendererWindow);
    const int side = FakeControlsSystem::kFrameSide;
    // The left edge is the renderer's right, 650, less one frame side. The window sits at the top
    // of the screen, even though the renderer starts at 20.
    EXPECT_EQ(window->rect.left, 650 - side);
    EXPECT_EQ(window->rect.top, 0);
    // The client area is 320 wide, plus a frame side on each edge.
    EXPECT_EQ(window->rect.right - window->rect.left, 320 + 2 * side);
    // A client area 1 high, 21 more for each of the three rows.
    EXPECT_EQ(window->rect.bottom - window->rect.top,
              FakeControlsSystem::kFrameTop + 1 + 3 * 21 + side);

    struct Expected {
        ControlsSystem::ChildKind kind;
        int index;
        const char* text;
        int x, y, width;
    };
    // Rows start at y 1 and step by 21, each 20 high, so the three rows sit at 1, 22 and 43. A
    // static row's label spans 320. A slider row has an 80-wide label, an 80-wide box at 80 and a
    // 160-wide trackbar at 160. A colour row has an 80-wide label and a 240-wide swatch.
    const Expected children[] = {
        {ControlsSystem::kLabel, 0, "A line of text", 0, 1, 320},
        {ControlsSystem::kLabel, 1, "v", 0, 22, 80},
        {ControlsSystem::kLabel, 2, "c", 0, 43, 80},
        {ControlsSystem::kTrackbar, 0, "blah", 160, 22, 160},
        {ControlsSystem::kValueBox, 0, "0.000000", 80, 22, 80},
        {ControlsSystem::kSwatch, 0, "", 80, 43, 240},
    };
    for (const Expected& expected : children) {
        std::vector<FakeWindow*> found = controls.children(expected.kind);
        ASSERT_LT(static_cast<size_t>(expected.index), found.size()) << expected.text;
        const FakeWindow* child = found[expected.index];
        EXPECT_EQ(child->text, expected.text);
        EXPECT_EQ(child->parent, window) << expected.text;
        EXPECT_EQ(child->rect.left, expected.x) << expected.text;
        EXPECT_EQ(child->rect.top, expected.y) << expected.text;
        EXPECT_EQ(child->rect.right - child->rect.left, expected.width) << expected.text;
        EXPECT_EQ(child->rect.bottom - child->rect.top, 20) << expected.text;
    }

    // Two fonts serve all rows: one for the labels and one for the value boxes.
    ASSERT_EQ(controls.fonts.size(), 2u);
    const FakeFont* labelFont = static_cast<const FakeFont*>(interpreter->LabelFont());
    const FakeFont* valueFont = static_cast<const FakeFont*>(interpreter->ValueFont());
    EXPECT_EQ(labelFont->face, "Tahoma");
    EXPECT_EQ(labelFont->height, 16);
    EXPECT_EQ(labelFont->weight, 400);
    EXPECT_EQ(valueFont->face, "Arial");
    EXPECT_EQ(valueFont->height, 18);
    EXPECT_EQ(valueFont->weight, 700);
    EXPECT_EQ(controls.children(ControlsSystem::kLabel)[1]->font, labelFont);
    EXPECT_EQ(only(ControlsSystem::kValueBox)->font, valueFont);
}

// Growing and redrawing a window costs time in its number of children: a batch of rows grows the
// window once, before the next statement that adds none, and to the same size as row by row.
TEST_F(ControlsTest, ALoopOfRowsGrowsAndRedrawsTheWindowOnceToHoldThemAll) {
    // These start at -1, so a user callback that never runs shows up as a mismatch.
    int movesAtPresent = -1;
    int redrawsAtPresent = -1;
    int heightAtPresent = -1;
    user = [&] {
        movesAtPresent = controls.moves;
        redrawsAtPresent = controls.redraws;
        heightAtPresent =
            controls.controlsWindow()->rect.bottom - controls.controlsWindow()->rect.top;
    };
    // The first loop adds 2000 rows with no other statement in between, so they are one batch,
    // fitted once before PRESENT. Each of the three later statics is followed by a LOG, which
    // makes three more batches.
    runWithControls(R"(FLOAT v; INT i;
FUNCTION("main") {
  FOR(i = 0; i < 1000; i = i + 1) { v = i; CONTROLSLIDER("s", v, 0, 1); CONTROLCOLOR("c", v, v, v); }
  PRESENT();
  FOR(i = 0; i < 3; i = i + 1) { CONTROLSTATIC("t"); LOG("row\n"); }
})");
    const int frame = FakeControlsSystem::kFrameTop + FakeControlsSystem::kFrameSide;
    EXPECT_EQ(movesAtPresent, 1);
    EXPECT_EQ(redrawsAtPresent, 1);
    // The client height is 1 plus 21 for each of the 2000 rows.
    EXPECT_EQ(heightAtPresent, frame + 1 + 2000 * 21);
    // A row followed by another statement is a batch of its own.
    EXPECT_EQ(controls.moves, 4);
    ASSERT_EQ(interpreter->ControlCount(), 2003);
    // Row 2002 starts at 2002*21 + 1 = 42043.
    EXPECT_EQ(interpreter->Control(2002)->Y(), 2002 * 21 + 1);
    EXPECT_EQ(controls.controlsWindow()->rect.bottom - controls.controlsWindow()->rect.top,
              frame + 1 + 2003 * 21);
}

// With no renderer window handle, the window has no owner. It starts at the renderer's width,
// 1500, and is moved left until its right edge is at 1600.
TEST_F(ControlsTest, WithoutARendererWindowTheWindowStartsAtTheRenderersWidthOnTheScreen) {
    load(R"(FUNCTION("main") { CONTROLSTATIC("x"); })");
    interpreter->SetControlsSystem(&controls);
    renderer->width = 1500;
    controls.screenWidth = 1600;
    interpreter->Run();
    FakeWindow* window = controls.controlsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->owner, nullptr);
    EXPECT_EQ(window->rect.right, 1600);
    EXPECT_EQ(window->rect.top, 0);
}

TEST_F(ControlsTest, ClearControlsRemovesEverythingAndTheNextRowStartsANewWindow) {
    runWithControls(R"(FLOAT v; FLOAT r;
FUNCTION("main") {
  CONTROLSTATIC("s");
  CONTROLCOLOR("c", r, r, r);
  CONTROLSLIDER("v", v, 0, 1);
  CLEARCONTROLS();
})");
    // After CLEARCONTROLS nothing is alive, and nothing was destroyed or deleted twice.
    EXPECT_EQ(interpreter->ControlCount(), 0);
    EXPECT_EQ(interpreter->ControlsWindow(), nullptr);
    EXPECT_EQ(controls.liveWindows(), 0);
    EXPECT_TRUE(controls.liveObjects.empty());
    EXPECT_EQ(controls.staleDestroys, 0);
    EXPECT_EQ(controls.staleDeletes, 0);

    // Built by hand to add a row after the script has ended.
    CStatement again(CMD_CONTROLSTATIC);
    again.AppendParam(new CParam("only row"));
    interpreter->ControlStatic(&again);
    interpreter->FitControlsWindow();  // as before the script's next statement
    // A second Controls window is made for the new row.
    EXPECT_EQ(controls.controlsWindowsMade, 2);
    ASSERT_EQ(interpreter->ControlCount(), 1);
    // The new row starts at y 1 again, so the layout restarts with the new window.
    EXPECT_EQ(interpreter->Control(0)->Y(), 1);
    EXPECT_EQ(controls.controlsWindow()->rect.bottom - controls.controlsWindow()->rect.top,
              FakeControlsSystem::kFrameTop + 1 + 21 + FakeControlsSystem::kFrameSide);
    // Removes the row again, so nothing is left behind after the test.
    interpreter->ClearControls(nullptr);
}

TEST_F(ControlsTest, MessagesNoRowTakesGoToTheDefaultProcedure) {
    runWithControls(R"(FLOAT v;
FUNCTION("main") { CONTROLSTATIC("s"); CONTROLSLIDER("v", v, 0, 1); })");
    // Each send returns false when the message goes to the default procedure.
    FakeWindow* label = controls.children(ControlsSystem::kLabel)[0];
    FakeWindow* box = only(ControlsSystem::kValueBox);
    // A static label does not answer the colour message, and only the trackbar answers a scroll.
    EXPECT_FALSE(controls.send(kMessageColorStatic, 0, label));
    EXPECT_FALSE(controls.send(kMessageHorizontalScroll, 0, label));
    EXPECT_FALSE(controls.send(kMessageCommand, 0x0100u << 16, box));  // EN_SETFOCUS
    EXPECT_FALSE(controls.send(0x0200 /* WM_MOUSEMOVE */, 0, only(ControlsSystem::kTrackbar)));
}

TEST_F(ControlsTest, RowNamingNoVariableIsLoggedAndSkipped) {
    runWithControls(R"(FLOAT r;
FUNCTION("main") { })");
    // The slider's value is the plain number 5, in parameter 2, instead of a variable.
    CStatement slider(CMD_CONTROLSLIDER);
    slider.AppendParam(new CParam("speed"));
    slider.AppendParam(new CParam(5));
    slider.AppendParam(new CParam(0));
    slider.AppendParam(new CParam(1));
    CStatement color(CMD_CONTROLCOLOR);
    color.AppendParam(new CParam("tint"));
    color.AppendParam(new CParam(variable("r")));
    // The colour row's green component is 0.5, in parameter 3, instead of a variable.
    color.AppendParam(new CParam(0.5));
    color.AppendParam(new CParam(variable("r")));
    const size_t seen = readLog().size();
    interpreter->ControlSlider(&slider);
    interpreter->ControlColor(&color);
    EXPECT_EQ(readLog().substr(seen),
              "control speed skipped: parameter 2 names no variable\n"
              "control tint skipped: parameter 3 names no variable\n");
    EXPECT_EQ(interpreter->ControlCount(), 0);
    // A skipped row does not make the window either.
    EXPECT_EQ(controls.controlsWindowsMade, 0);
}

TEST_F(ControlsTest, ScriptNamingAnUndeclaredVariableReportsItAndMakesNoRow) {
    CParser* parsed = nullptr;
    // Parsed by hand because the parse itself logs the undeclared name, and the statement is still
    // run below.
    vnt_parse(&parsed, "FUNCTION(\"main\") { CONTROLSLIDER(\"s\", nosuch, 0, 1); }");
    parser.reset(parsed);
    EXPECT_NE(readLog().find("getlval: cannot find variable"), std::string::npos) << readLog();
    interpreter = new CInterpreter(parser.get());
    interpreter->SetSystemCalls(&system);
    interpreter->SetControlsSystem(&controls);
    renderer = new RecordingTarget("base", events);
    interpreter->SetBackEnd(renderer);
    // The run makes no row from the statement whose variable was not found.
    interpreter->Run();
    EXPECT_EQ(interpreter->ControlCount(), 0);
    EXPECT_EQ(controls.controlsWindowsMade, 0);
}

TEST_F(ControlsTest, LongLabelIsKeptWhole) {
    // 2000 pieces of ten characters each give a 20000-character label.
    runWithControls(R"(STRING text; INT i;
FUNCTION("main") {
  FOR(i = 0; i < 2000; i = i + 1) { text = text + "0123456789"; }
  CONTROLSTATIC(text);
})");
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "0123456789";
    ASSERT_EQ(interpreter->ControlCount(), 1);
    EXPECT_EQ(interpreter->Control(0)->Label(), expected);
    // Neither the row nor its label window cuts the text short.
    EXPECT_EQ(controls.children(ControlsSystem::kLabel)[0]->text, expected);
}

TEST_F(ControlsTest, WindowGoneWithItsOwnerLeavesRowsThatStillApply) {
    runWithControls(R"(FLOAT v;
FUNCTION("main") { v = 0.5; CONTROLSLIDER("v", v, 0, 1); })");
    // Stands for the window being destroyed together with its owner, from outside the interpreter.
    controls.destroyFromOutside();
    EXPECT_EQ(interpreter->ControlsWindow(), nullptr);
    // The row drops its window handles, so nothing later reaches a destroyed window.
    EXPECT_EQ(slider(0)->Trackbar(), nullptr);
    EXPECT_EQ(slider(0)->ValueBox(), nullptr);
    // GETCONTROLS still writes the row's value, 0.5, which is step 500.
    interpreter->GetControls(nullptr);
    EXPECT_EQ(variable("v")->GetFloat(0), 0.5);
    interpreter->ClearControls(nullptr);
    // Clearing rows without windows destroys no window that is already gone, and frees the fonts.
    EXPECT_EQ(controls.staleDestroys, 0);
    EXPECT_TRUE(controls.liveObjects.empty());
}

TEST_F(ControlsTest, DeletedInterpreterLeavesNothingForTheWindowProcedureToReach) {
    runWithControls(R"(FLOAT v; FLOAT r;
FUNCTION("main") { CONTROLSLIDER("v", v, 0, 1); CONTROLCOLOR("c", r, r, r); })");
    // Painting the swatch makes a brush that deleting the interpreter must then free.
    controls.send(kMessageColorStatic, 0, only(ControlsSystem::kSwatch));
    delete interpreter;
    interpreter = nullptr;
    // Deleting the interpreter detaches the window procedure, destroys every window and frees the
    // brush.
    EXPECT_TRUE(controls.detached);
    EXPECT_EQ(controls.liveWindows(), 0);
    EXPECT_TRUE(controls.liveObjects.empty());
    EXPECT_EQ(controls.staleDestroys, 0);
}

}  // namespace

// The windows of rows below the screen come later, from the row timer: until then the rows keep
// their values and GETCONTROLS writes them; afterwards each row has the windows it would have had
// at once, and they answer the user as the others do.
TEST_F(ControlsTest, RowsBelowTheScreenGetTheirWindowsFromTheRowTimerAndAnswerAsTheOthers) {
    // Row tops are i*21 + 1, so row 57 starts at 1198, below 1200, and row 58 starts at 1219, past
    // it. That makes 58 rows in sight.
    const int inSight = 58;  // rows whose top lies above the screen's bottom edge at 1200
    int presents = 0;
    size_t trackbarsAtFirst = 0;
    bool timerAtFirst = false;
    int ticks = 0;
    bool dragged = false;
    bool swatchColoured = false;
    user = [&] {
        // At the first PRESENT, the test counts the trackbars and notes whether the row timer runs
        // on the Controls window.
        if (++presents == 1) {
            trackbarsAtFirst = controls.children(ControlsSystem::kTrackbar).size();
            timerAtFirst = controls.timerWindow == controls.controlsWindow();
            return;
        }
        // At the second PRESENT, the test runs the row timer and keeps its tick count.
        ticks = controls.runRowTimer();
        const std::vector<FakeWindow*> trackbars = controls.children(ControlsSystem::kTrackbar);
        const std::vector<FakeWindow*> swatches = controls.children(ControlsSystem::kSwatch);
        // The drag and the paint happen only once all 199 sliders and the swatch have windows.
        if (trackbars.size() == 199 && swatches.size() == 1) {
            // Step 600 of the last slider is 6.0.
            dragged = controls.dragTrackbar(trackbars[198], 600);
            intptr_t brush = 0;
            swatchColoured =
                controls.send(kMessageColorStatic, 0, swatches[0], &brush) && brush != 0;
        }
    };
    // Row 150 feeds d; every other slider feeds w, so w ends with the value of the last one.
    const std::string log = runWithControls(R"(FLOAT w; FLOAT d; FLOAT r; FLOAT g; FLOAT b; INT i;
FUNCTION("main") {
  w = 0.5; d = 4.995; r = 1; g = 0.5; b = 0;
  FOR(i = 0; i < 150; i = i + 1) { CONTROLSLIDER("s", w, 0, 10); }
  CONTROLSLIDER("deep", d, 0, 10);
  FOR(i = 151; i < 199; i = i + 1) { CONTROLSLIDER("s", w, 0, 10); }
  CONTROLCOLOR("c", r, g, b);
  PRESENT();
  GETCONTROLS();
  LOG("before " + str(d) + "\n");
  PRESENT();
  GETCONTROLS();
  LOG("after " + str(w) + " " + str(g) + "\n");
})");
    EXPECT_EQ(trackbarsAtFirst, static_cast<size_t>(inSight));
    EXPECT_TRUE(timerAtFirst);
    // The rows are held in the list, with their values on the grid, before their windows come.
    EXPECT_NE(log.find("before 4.990000\n"), std::string::npos) << log;
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(controls.timerWindow, nullptr);  // stopped once every row has its windows
    // 199 sliders and one colour row.
    EXPECT_EQ(interpreter->ControlRowsMade(), 200);

    const std::vector<FakeWindow*> labels = controls.children(ControlsSystem::kLabel);
    const std::vector<FakeWindow*> boxes = controls.children(ControlsSystem::kValueBox);
    const std::vector<FakeWindow*> trackbars = controls.children(ControlsSystem::kTrackbar);
    // Every row has a label, but only the sliders have a box and a trackbar.
    ASSERT_EQ(labels.size(), 200u);
    ASSERT_EQ(boxes.size(), 199u);
    ASSERT_EQ(trackbars.size(), 199u);
    // Row 150, made by the timer, is laid out and shows its value as a row made at once.
    EXPECT_EQ(labels[150]->text, "deep");
    EXPECT_EQ(labels[150]->rect.top, 150 * 21 + 1);
    EXPECT_EQ(labels[150]->rect.right - labels[150]->rect.left, 80);
    EXPECT_NE(labels[150]->font, nullptr);
    EXPECT_EQ(trackbars[150]->rect.left, 160);
    EXPECT_EQ(trackbars[150]->rect.top, 150 * 21 + 1);
    // 4.995 lands on step 499, as it does for a row made at once.
    EXPECT_EQ(trackbars[150]->position, 499);
    EXPECT_EQ(trackbars[150]->rangeMaximum, 1000);
    EXPECT_EQ(trackbars[150]->ticks, (std::vector<int>{250, 500, 750}));
    EXPECT_EQ(boxes[150]->text, "4.990000");
    EXPECT_EQ(boxes[150]->rect.top, 150 * 21 + 1);
    EXPECT_NE(boxes[150]->font, nullptr);
    // The colour row is row 199, at 199*21 + 1.
    EXPECT_EQ(controls.children(ControlsSystem::kSwatch)[0]->rect.top, 199 * 21 + 1);
    // Rows below the screen paint when they come into sight, not when they are made.
    EXPECT_FALSE(labels[inSight - 1]->leftPainted);
    EXPECT_FALSE(trackbars[inSight - 1]->leftPainted);
    EXPECT_TRUE(labels[inSight]->leftPainted);
    EXPECT_TRUE(trackbars[inSight]->leftPainted);
    EXPECT_TRUE(boxes[inSight]->leftPainted);
    EXPECT_TRUE(controls.children(ControlsSystem::kSwatch)[0]->leftPainted);
    // The last slider and the colour row, made last, answer their messages.
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(swatchColoured);
    // The drag updated the box of a timer-made row. After the second GETCONTROLS, w holds 6 from
    // that slider, and g keeps its 0.5.
    EXPECT_EQ(boxes[198]->text, "6.000000");
    EXPECT_NE(log.find("after 6.000000 0.500000\n"), std::string::npos) << log;
}

// The timer waits for a batch of rows that is still coming, and rows that wait for it leave
// nothing behind when CLEARCONTROLS removes them; the next row starts a new window at once.
TEST_F(ControlsTest, WaitingRowsWaitForTheirBatchAndGoWithClearControls) {
    int madeDuringBatch = -1;
    int madeAtPresent = -1;
    // Counts the rows that have windows at PRESENT, before CLEARCONTROLS runs.
    user = [&] { madeAtPresent = interpreter->ControlRowsMade(); };
    runWithControls(R"(FLOAT v; INT i;
FUNCTION("main") {
  FOR(i = 0; i < 100; i = i + 1) { CONTROLSLIDER("s", v, 0, 1); }
  PRESENT();
  CLEARCONTROLS();
})");
    // Only the 58 rows in sight had windows when PRESENT came.
    EXPECT_EQ(madeAtPresent, 58);
    EXPECT_EQ(interpreter->ControlCount(), 0);
    EXPECT_EQ(controls.timerWindow, nullptr);
    EXPECT_EQ(controls.liveWindows(), 0);
    EXPECT_EQ(controls.staleDestroys, 0);

    // Rows of a batch not yet fitted: a tick makes nothing.
    CStatement row(CMD_CONTROLSTATIC);
    row.AppendParam(new CParam("row"));
    // Sixty rows added straight after CLEARCONTROLS make a new window at once.
    for (int i = 0; i < 60; ++i) interpreter->ControlStatic(&row);
    // The batch has not been fitted yet, so a tick makes no windows, and the count stays at the 58
    // rows in sight.
    interpreter->MakeWaitingControlRows();
    madeDuringBatch = interpreter->ControlRowsMade();
    EXPECT_EQ(madeDuringBatch, 58);
    // The new window's first row starts at y 1.
    EXPECT_EQ(controls.children(ControlsSystem::kLabel)[0]->rect.top, 1);
    // Fitting ends the batch, so the timer then makes the last two rows and stops.
    interpreter->FitControlsWindow();
    controls.runRowTimer();
    EXPECT_EQ(controls.children(ControlsSystem::kLabel).size(), 60u);
    EXPECT_EQ(controls.timerWindow, nullptr);
    // Removes the rows and stops anything still waiting, so the test leaves nothing behind.
    interpreter->ClearControls(nullptr);
}
